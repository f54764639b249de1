import QtQuick
import Qt5Compat.GraphicalEffects as Effects
import Kestrove.Design

// The large round record control. Idle it breathes in the accent colour with a microphone; while
// recording it turns red with a stop square, and a ring and a halo swell with the level.
Item {
    id: button

    property bool isRecording: false
    // The microphone's input level in dBFS.
    property real level: -160
    signal clicked()

    readonly property bool hovering: hover.hovered
    readonly property alias breath: breathing.value // 0…1, the idle disc's slow swell
    // 0 idle, 1 recording. It eases over whenever recording starts or stops, so the colours, the
    // level layers and the glyphs change over together; a change of appearance shows at once.
    property real shown: isRecording ? 1 : 0
    Behavior on shown { NumberAnimation { duration: 360; easing.type: Easing.OutCubic } }
    readonly property color topColour: mix(Style.accent, Style.recording, shown)
    readonly property color bottomColour: mix(Style.accentDeep, Style.recordingDeep, shown)

    implicitWidth: 200
    implicitHeight: 200

    // Reached with Tab and pressed with Space like any button; a click leaves the focus where it is.
    activeFocusOnTab: true
    Keys.onSpacePressed: button.clicked()
    Accessible.role: Accessible.Button
    Accessible.name: isRecording ? "Stop recording" : "Start recording"
    Accessible.focusable: true
    Accessible.onPressAction: button.clicked()

    // Qt 6.4 tells a screen reader that the name changed without the new words, so a reader on the
    // button hears nothing as it turns: the new name is said once, as the recording starts or stops.
    onIsRecordingChanged: if (button.activeFocus) turned.say()
    SpokenLine {
        id: turned
        text: button.Accessible.name
    }

    // The colour a linear gradient from the box's top-left to its bottom-right corner has at `t`.
    // Also the blend of two colours.
    function mix(a, b, t) {
        return Qt.rgba(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1)
    }

    // Still while recording, where the swell is multiplied by zero.
    Breath {
        id: breathing
        objectName: "breathing"
        running: button.visible && button.shown < 1
        duration: 2600
        travel: 132 / 2 * 0.012
        easing.type: Easing.InOutSine
    }

    HoverHandler { id: hover }
    TapHandler { onTapped: button.clicked() }

    Item {
        id: stack
        width: 200
        height: 200
        anchors.centerIn: parent
        scale: button.hovering ? 1.035 : 1
        Behavior on scale { NumberAnimation { duration: 320; easing.type: Easing.OutBack; easing.overshoot: 1.2 } }

        Rectangle {
            objectName: "ring"
            opacity: button.shown
            visible: opacity > 0
            anchors.centerIn: parent
            width: Levels.ringDiameter(button.level)
            height: width
            radius: width / 2
            color: "transparent"
            border.width: 2
            border.color: Qt.rgba(Style.recording.r, Style.recording.g, Style.recording.b, 0.16)
            antialiasing: true
            Behavior on width { NumberAnimation { duration: 160; easing.type: Easing.OutQuad } }
        }

        Rectangle {
            objectName: "halo"
            opacity: button.shown
            visible: opacity > 0
            anchors.centerIn: parent
            width: Levels.haloDiameter(button.level)
            height: width
            radius: width / 2
            color: Qt.rgba(Style.recording.r, Style.recording.g, Style.recording.b, 0.07)
            antialiasing: true
            Behavior on width { NumberAnimation { duration: 220; easing.type: Easing.OutQuad } }
        }

        Item {
            id: discBox
            objectName: "disc"
            anchors.centerIn: parent
            width: 132
            height: 132
            scale: 1 + 0.012 * button.breath * (1 - button.shown)

            layer.enabled: true
            layer.effect: Effects.DropShadow {
                transparentBorder: true
                color: Qt.rgba(button.topColour.r, button.topColour.g, button.topColour.b, button.hovering ? 0.42 : 0.30)
                radius: button.hovering ? 30 : 20
                samples: 2 * radius + 1
                verticalOffset: 10
            }

            // A circle turned a quarter back, so its vertical gradient runs from the top-left to the
            // bottom-right; the stops are where the box's diagonal gradient meets the circle's edge.
            Rectangle {
                anchors.fill: parent
                radius: width / 2
                rotation: -45
                antialiasing: true
                gradient: Gradient {
                    GradientStop { position: 0; color: button.mix(button.topColour, button.bottomColour, 0.1464) }
                    GradientStop { position: 1; color: button.mix(button.topColour, button.bottomColour, 0.8536) }
                }
            }
        }

        FocusRing {
            target: discBox
            shown: button.activeFocus
            cornerRadius: discBox.width / 2
        }

        Item {
            id: glyph
            anchors.centerIn: parent
            width: 46
            height: 50

            layer.enabled: true
            layer.effect: Effects.DropShadow {
                transparentBorder: true
                color: Qt.rgba(0, 0, 0, 0.12)
                radius: 3
                samples: 7
                verticalOffset: 1
            }

            Rectangle {
                objectName: "stop"
                opacity: button.shown
                visible: opacity > 0
                anchors.centerIn: parent
                width: 36
                height: 36
                radius: 7
                color: "white"
                antialiasing: true
            }

            Icon {
                objectName: "mic"
                opacity: 1 - button.shown
                visible: opacity > 0
                anchors.centerIn: parent
                name: "mic"
                size: 50
                color: "white"
            }
        }
    }
}
