import QtQuick
import Kestrove.Design

// The label over a field of the record page and its sheets: small, spaced capitals.
Text {
    textFormat: Text.PlainText
    font.family: Style.fontFamily
    font.pixelSize: 11
    font.weight: Font.DemiBold
    font.letterSpacing: 0.6
    font.capitalization: Font.AllUppercase
    color: Style.secondary
}
