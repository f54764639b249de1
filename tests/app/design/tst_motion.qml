import QtQuick
import QtQuick.Window
import QtTest
import Kestrove.Design

// The animations that repeat for ever rest while nothing of them can be seen, and go on when it can.
TestCase {
    id: suite
    name: "Motion"
    when: windowShown
    visible: true
    width: 400
    height: 300

    Component { id: recordComponent; RecordButton {} }
    Component { id: pillComponent; StatusPill { text: "Recording"; pulses: true } }

    function init() {
        tryCompare(Motion, "animating", true)
    }

    function cleanup() {
        // The window is seen again whatever a test left it as.
        suite.Window.window.showNormal()
        tryCompare(Motion, "animating", true)
    }

    function test_theyRestWhileTheWindowCannotBeSeen_data() {
        return [
            { tag: "hidden", putAway: window => window.hide(), bringBack: window => window.show() },
            { tag: "minimised", putAway: window => window.showMinimized(), bringBack: window => window.showNormal() },
        ]
    }

    function test_theyRestWhileTheWindowCannotBeSeen(data) {
        const button = createTemporaryObject(recordComponent, suite)
        const breathing = findChild(button, "breathing")
        const pill = createTemporaryObject(pillComponent, suite)
        const pulse = findChild(pill, "pulseAnimation")
        verify(breathing.active)
        verify(pulse.running)

        data.putAway(suite.Window.window)
        tryCompare(Motion, "animating", false)
        verify(!breathing.active)
        verify(!pulse.running)

        data.bringBack(suite.Window.window)
        tryCompare(Motion, "animating", true)
        verify(breathing.active)
        verify(pulse.running)
    }

    function test_theyRestWhileTheirItemIsHidden() {
        const button = createTemporaryObject(recordComponent, suite)
        const pill = createTemporaryObject(pillComponent, suite)
        button.visible = false
        pill.visible = false
        verify(!findChild(button, "breathing").active)
        verify(!findChild(pill, "pulseAnimation").running)
        button.visible = true
        pill.visible = true
        verify(findChild(button, "breathing").active)
        verify(findChild(pill, "pulseAnimation").running)
    }

    // While recording the breathing swell is multiplied by zero: it stops once the recording look
    // has come in, and goes on as the recording look eases out.
    function test_theRecordButtonBreathesOnlyWhereItShows() {
        const button = createTemporaryObject(recordComponent, suite)
        const breathing = findChild(button, "breathing")
        verify(breathing.active)
        button.isRecording = true
        // Exactly 1: a compare takes a hair's breadth short of it as reached.
        tryVerify(() => button.shown === 1)
        verify(!breathing.active)
        compare(findChild(button, "disc").scale, 1)
        button.isRecording = false
        tryVerify(() => breathing.active)
    }

    // The disc's edge travels under a pixel: a few steps a second show it as smoothly as every frame.
    function test_theRecordButtonBreathesInAFewStepsASecond() {
        const breathing = findChild(createTemporaryObject(recordComponent, suite), "breathing")
        verify(breathing.interval >= 400, breathing.interval)
        verify(breathing.interval <= 700, breathing.interval)
    }
}
