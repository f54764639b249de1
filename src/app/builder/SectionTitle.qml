import QtQuick
import QtQuick.Layouts
import Kestrove.Design

// The heading of a builder section.
Text {
    Layout.fillWidth: true
    textFormat: Text.PlainText
    font.family: Style.fontFamily
    font.pixelSize: 15
    font.weight: Font.DemiBold
    color: Style.primary
}
