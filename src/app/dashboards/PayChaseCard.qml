import QtQuick
import QtQuick.Layouts
import QtQuick.Shapes
import Kestrove.Design

// The next rung of the ladder: a ring of how far up to it the month is, what it is worth and what
// it takes.
Card {
    id: card

    // {worth, sentence} of the next rung, or undefined.
    property var chase: undefined
    // How far up to the next rung the month is, 0 to 1, and the ring's text.
    property real progress: 0
    property string ringText
    // The ring fills once the screen has appeared.
    property bool appeared: false

    objectName: "chase"
    visible: card.chase !== undefined
    tint: Style.good
    RowLayout {
        Layout.fillWidth: true

        spacing: Style.largeSpacing

        Item {
            id: ring
            objectName: "ring"
            implicitWidth: 54
            implicitHeight: 54
            // The arc fills as the screen appears.
            property real fraction: card.appeared ? Math.min(1, card.progress) : 0
            Behavior on fraction {
                NumberAnimation { duration: 700; easing.type: Easing.OutCubic }
            }

            Shape {
                anchors.fill: parent
                ShapePath {
                    strokeColor: Style.quaternary
                    strokeWidth: 5
                    fillColor: "transparent"
                    capStyle: ShapePath.FlatCap
                    PathAngleArc {
                        centerX: 27; centerY: 27
                        radiusX: 24.5; radiusY: 24.5
                        startAngle: 0
                        sweepAngle: 360
                    }
                }
                ShapePath {
                    strokeColor: ring.fraction > 0 ? Style.good : "transparent"
                    strokeWidth: 5
                    fillColor: "transparent"
                    capStyle: ShapePath.RoundCap
                    PathAngleArc {
                        centerX: 27; centerY: 27
                        radiusX: 24.5; radiusY: 24.5
                        startAngle: -90
                        sweepAngle: 360 * ring.fraction
                    }
                }
            }
            StyledText {
                objectName: "ringText"
                anchors.centerIn: parent
                text: card.ringText
                color: Style.primary
                size: Style.body
                font.weight: Font.DemiBold
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 3
            StyledText {
                objectName: "worth"
                Layout.fillWidth: true
                text: card.chase !== undefined ? card.chase.worth : ""
                color: Style.good
                size: 16
                font.weight: Font.DemiBold
            }
            StyledText {
                objectName: "sentence"
                Layout.fillWidth: true
                text: card.chase !== undefined ? card.chase.sentence : ""
                wrapMode: Text.Wrap
                color: Style.secondary
                size: Style.body
            }
        }
    }
}
