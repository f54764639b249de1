import QtQuick
import QtQuick.Window
import QtTest
import Kestrove.Design

TestCase {
    id: suite
    name: "Components"
    when: windowShown
    visible: true
    width: 600
    height: 400

    Component { id: thumbnailComponent; CarThumbnail {} }
    Component { id: recordComponent; RecordButton {} }
    Component { id: markComponent; FinanceMark {} }
    Component { id: cardComponent; Card {} }
    Component { id: pillComponent; StatusPill {} }
    Component { id: barsComponent; LevelBars {} }
    Component {
        id: windowComponent
        Window {
            property alias backdrop: backdrop
            width: 200
            height: 150
            color: "transparent"
            Backdrop { id: backdrop }
        }
    }

    function test_thumbnailWithoutAddressShowsTheCarAtOnce() {
        const thumbnail = createTemporaryObject(thumbnailComponent, suite, { size: 100 })
        compare(thumbnail.width, 100)
        compare(thumbnail.height, 70)
        const placeholder = findChild(thumbnail, "placeholder")
        verify(placeholder.visible)
        compare(placeholder.width, 30)
        verify(!findChild(thumbnail, "spinner").running)
        compare(findChild(thumbnail, "photo").status, Image.Null)
    }

    function test_thumbnailOfAMissingFileFallsBackToTheCar() {
        const thumbnail = createTemporaryObject(thumbnailComponent, suite,
            { size: 140, url: "file:///nonexistent/kestrove/no-such-photo.jpg" })
        tryCompare(thumbnail, "status", Image.Error)
        verify(findChild(thumbnail, "placeholder").visible)
        compare(findChild(thumbnail, "placeholder").width, 42)
    }

    function test_recordButtonSwellsWithTheLevel_data() {
        return [
            { tag: "-60 dBFS", level: -60, ring: 148, halo: 148 },
            { tag: "+3 dBFS", level: 3, ring: 194, halo: 172 },
            { tag: "-26 dBFS", level: -26, ring: 171, halo: 160 },
        ]
    }

    function test_recordButtonSwellsWithTheLevel(data) {
        const button = createTemporaryObject(recordComponent, suite, { isRecording: true, level: data.level })
        tryCompare(findChild(button, "ring"), "width", data.ring)
        tryCompare(findChild(button, "halo"), "width", data.halo)
        verify(findChild(button, "ring").visible)
    }

    function test_recordButtonStates() {
        const button = createTemporaryObject(recordComponent, suite, { isRecording: false, level: 0 })
        compare(button.width, 200)
        compare(button.Accessible.name, "Start recording")
        verify(findChild(button, "mic").visible)
        verify(!findChild(button, "stop").visible)
        verify(!findChild(button, "ring").visible)
        verify(!findChild(button, "halo").visible)
        compare(findChild(button, "mic").valid, true)

        button.isRecording = true
        compare(button.Accessible.name, "Stop recording")
        // The glyphs and colours change over with an animation; the name changes at once.
        compare(findChild(button, "stop").opacity, 0)
        // The opacity compares equal a hair before the end, so wait for the glyph to be gone.
        tryCompare(findChild(button, "stop"), "opacity", 1)
        tryVerify(() => !findChild(button, "mic").visible)
        verify(findChild(button, "ring").visible)
        compare(findChild(button, "disc").scale, 1)
        compare(button.topColour, Style.recording)

        button.isRecording = false
        compare(button.Accessible.name, "Start recording")
        tryVerify(() => !findChild(button, "stop").visible)
        verify(!findChild(button, "ring").visible)
        compare(button.topColour, Style.accent)
    }

    function test_recordButtonReportsClicks() {
        const button = createTemporaryObject(recordComponent, suite)
        const clicks = createTemporaryObject(spyComponent, suite, { target: button, signalName: "clicked" })
        mouseClick(button)
        compare(clicks.count, 1)
    }

    Component { id: spyComponent; SignalSpy {} }

    function test_financeMarkDetail_data() {
        return [
            { tag: "compact hides a detail", compact: true, detail: "Approved", shows: false },
            { tag: "full shows it", compact: false, detail: "Approved", shows: true },
            { tag: "full with an empty detail", compact: false, detail: "", shows: false },
        ]
    }

    function test_financeMarkDetail(data) {
        const mark = createTemporaryObject(markComponent, suite, { compact: data.compact, detail: data.detail })
        compare(findChild(mark, "detail").visible, data.shows)
    }

    function test_financeMarkKeepsItsOwnSize() {
        const mark = createTemporaryObject(markComponent, suite, { compact: false, detail: "Approved $41,000" })
        const natural = mark.implicitWidth
        verify(natural > 100)
        compare(mark.width, natural)
        const compact = createTemporaryObject(markComponent, suite, { compact: true, detail: "Approved $41,000" })
        verify(compact.width < natural)
    }

    function test_cardTintLayerOnlyWhenTinted() {
        const plain = createTemporaryObject(cardComponent, suite)
        compare(findChild(plain, "tintLayer").item, null)
        const tinted = createTemporaryObject(cardComponent, suite, { tint: Style.good })
        verify(findChild(tinted, "tintLayer").item !== null)
    }

    function test_pillPulsesOnlyWhenAsked() {
        const still = createTemporaryObject(pillComponent, suite, { text: "Ready", pulses: false })
        compare(findChild(still, "pulse").item, null)
        const pulsing = createTemporaryObject(pillComponent, suite, { text: "Recording", pulses: true })
        verify(findChild(pulsing, "pulse").item !== null)
    }

    function test_backdropIsTranslucentUnlessFullScreen() {
        const window = createTemporaryObject(windowComponent, suite)
        window.show()
        verify(!window.backdrop.fullScreen)
        verify(window.backdrop.color.a < 1)
        tryCompare(window.backdrop, "width", 200)
        window.showFullScreen()
        tryVerify(() => window.backdrop.fullScreen)
        compare(window.backdrop.color, Style.page)
        window.showNormal()
        tryVerify(() => !window.backdrop.fullScreen)
        verify(window.backdrop.color.a < 1)
    }

    function test_levelBarsWithoutBarsAreEmpty() {
        const bars = createTemporaryObject(barsComponent, suite, { bars: 0, level: 0 })
        compare(bars.implicitWidth, 0)
        const ten = createTemporaryObject(barsComponent, suite, { bars: 10, level: 0 })
        compare(ten.implicitWidth, 10 * 2.5 + 9 * 2.5)
    }
}
