import QtQuick
import Kestrove.Design

// A short text on a capsule of its own colour.
Rectangle {
    id: pill

    property string text
    property color colour: Style.accent
    property real fontSize: 10
    property int weight: Font.Medium
    property real fill: 0.13
    property real horizontalPadding: 7
    property real verticalPadding: 3

    implicitWidth: label.implicitWidth + 2 * horizontalPadding
    implicitHeight: label.implicitHeight + 2 * verticalPadding
    radius: height / 2
    color: Qt.rgba(colour.r, colour.g, colour.b, fill)

    StyledText {
        id: label
        anchors.centerIn: parent
        text: pill.text
        size: pill.fontSize
        font.weight: pill.weight
        color: pill.colour
    }
}
