import QtQuick
import Kestrove.Design

// The label over a field of the record page and its sheets: small, spaced capitals.
StyledText {
    size: Style.footnote
    font.weight: Font.DemiBold
    font.letterSpacing: 0.6
    font.capitalization: Font.AllUppercase
    color: Style.secondary
}
