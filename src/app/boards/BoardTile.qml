import QtQuick
import QtQuick.Layouts
import Kestrove.Design

// One headline figure of a board: the value in its colour over its label, on a card. With `rolls`
// a new value rolls into place.
Card {
    id: tile

    property string value
    property string label
    property color colour: Style.primary
    property real valueSize: 26
    property real labelSize: 11
    // The least a long value shrinks to, as a part of its size.
    property real smallest: 0.6
    property alias rolls: valueText.rolls
    readonly property alias rolling: valueText.rolling

    implicitWidth: 60

    ColumnLayout {
        Layout.fillWidth: true
        Layout.topMargin: 4
        Layout.bottomMargin: 4
        spacing: 5
        RollingText {
            id: valueText
            objectName: "value"
            rolls: false
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            // A shrunk figure stays on the same line as its neighbours'.
            verticalAlignment: Text.AlignVCenter
            text: tile.value
            size: tile.valueSize
            font.weight: Font.DemiBold
            color: tile.colour
            // Long figures shrink to fit.
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: Math.round(tile.valueSize * tile.smallest)
            maximumLineCount: 1
        }
        StyledText {
            objectName: "label"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: tile.label
            size: tile.labelSize
            color: Style.secondary
        }
    }
}
