import QtQuick
import QtQuick.Layouts
import QtQuick.Shapes
import Qt5Compat.GraphicalEffects as Effects
import Kestrove.Design

// The glass panel that holds most screen sections: its content in a column, on a translucent
// sheet with a lit top edge and a soft shadow; an optional tint washes the sheet and its edge.
Item {
    id: card

    // A colour, or undefined for no tint.
    property var tint: undefined
    readonly property bool tinted: tint !== undefined && tint !== null
    default property alias content: column.data

    readonly property bool dark: Style.dark

    Layout.fillWidth: true
    implicitWidth: column.implicitWidth + 40
    implicitHeight: column.implicitHeight + 40

    Item {
        id: sheet
        anchors.fill: parent

        layer.enabled: true
        layer.effect: Effects.DropShadow {
            transparentBorder: true
            color: Qt.rgba(0, 0, 0, card.dark ? 0.34 : 0.09)
            radius: card.dark ? 18 : 14
            samples: 2 * radius + 1
            horizontalOffset: 0
            verticalOffset: 5
        }

        Rectangle {
            anchors.fill: parent
            radius: 16
            color: Style.material
        }

        Loader {
            objectName: "tintLayer"
            anchors.fill: parent
            active: card.tinted
            sourceComponent: Rectangle {
                radius: 16
                color: card.tint
                opacity: card.dark ? 0.12 : 0.06
            }
        }
    }

    // The edge: a one-point band inside the outline, lit at the top and fading into the tint.
    Shape {
        objectName: "edge"
        anchors.fill: parent
        ShapePath {
            strokeWidth: -1
            fillRule: ShapePath.OddEvenFill
            fillGradient: LinearGradient {
                x1: 0; y1: 0
                x2: 0; y2: card.height
                GradientStop { position: 0; color: Qt.rgba(1, 1, 1, card.dark ? 0.14 : 0.35) }
                GradientStop {
                    position: 1
                    color: {
                        const end = card.tinted ? card.tint : Style.primary
                        return Qt.rgba(end.r, end.g, end.b, card.dark ? 0.14 : 0.07)
                    }
                }
            }
            PathSvg { path: Outline.innerEdge(card.width, card.height, 16, 1) }
        }
    }

    ColumnLayout {
        id: column
        x: 20
        y: 20
        width: card.width - 40
        spacing: 14
    }
}
