import QtQuick
import QtQuick.Layouts
import Kestrove.Design

// One headline figure of a board: the value in its colour over its label, on a card.
Card {
    id: tile

    property string value
    property string label
    property color colour: Style.primary
    property real valueSize: 26
    property real labelSize: 11

    implicitWidth: 60

    ColumnLayout {
        Layout.fillWidth: true
        Layout.topMargin: 4
        Layout.bottomMargin: 4
        spacing: 5
        Text {
            objectName: "value"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            // A shrunk figure stays on the same line as its neighbours'.
            verticalAlignment: Text.AlignVCenter
            text: tile.value
            textFormat: Text.PlainText
            font.family: Style.fontFamily
            font.pixelSize: Math.round(tile.valueSize)
            font.weight: Font.DemiBold
            color: tile.colour
            // Long figures shrink to fit, to no less than 60 % of the size.
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: Math.round(tile.valueSize * 0.6)
            maximumLineCount: 1
        }
        Text {
            objectName: "label"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: tile.label
            textFormat: Text.PlainText
            font.family: Style.fontFamily
            font.pixelSize: Math.round(tile.labelSize)
            color: Style.secondary
        }
    }
}
