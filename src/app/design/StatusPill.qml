import QtQuick
import Kestrove.Design

// A capsule with a coloured dot and a short status; a pulsing pill sends a ring out of its dot
// again and again.
Item {
    id: pill

    property string text
    property color colour: Style.accent
    property bool pulses: false
    // The face of a control already called by its text: a screen reader leaves the text out.
    property bool decorative: false

    implicitWidth: row.implicitWidth + 22
    implicitHeight: row.implicitHeight + 12

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Style.quaternary
        opacity: 0.35
        antialiasing: true
    }

    Row {
        id: row
        x: 11
        y: 6
        spacing: 7

        Item {
            id: dotBox
            width: 7
            height: 7
            anchors.verticalCenter: parent.verticalCenter

            Rectangle {
                anchors.fill: parent
                radius: 3.5
                color: pill.colour
                antialiasing: true
            }

            Loader {
                objectName: "pulse"
                active: pill.pulses
                anchors.centerIn: parent
                sourceComponent: Rectangle {
                    id: ring
                    // A stroke of 3 centred on the dot's edge.
                    width: 10
                    height: 10
                    radius: 5
                    color: "transparent"
                    border.width: 3
                    border.color: Qt.rgba(pill.colour.r, pill.colour.g, pill.colour.b, 0.5)
                    antialiasing: true

                    ParallelAnimation {
                        objectName: "pulseAnimation"
                        running: ring.visible && Motion.animating
                        loops: Animation.Infinite
                        NumberAnimation { target: ring; property: "scale"; from: 1; to: 2.4; duration: 1600; easing.type: Easing.OutCubic }
                        NumberAnimation { target: ring; property: "opacity"; from: 1; to: 0; duration: 1600; easing.type: Easing.OutCubic }
                    }
                }
            }
        }

        StyledText {
            text: pill.text
            decorative: pill.decorative
            anchors.verticalCenter: parent.verticalCenter
            size: Style.body
            font.weight: Font.Medium
            color: Style.secondary
        }
    }
}
