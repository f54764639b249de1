import QtQuick
import Kestrove.Design

// A push button with a face of its own ("Dismiss", "Check in", "Add", a sheet's "Done"): a text,
// and a symbol when given, on a soft rounded face; with `prominent` on the accent colour in white,
// the default action of its place. `small` is the compact size of cards and chips, `large` that
// of a sheet's footer buttons.
PlainButton {
    id: button

    property bool prominent: false
    property bool small: false
    property bool large: false

    fontSize: small ? 11.5 : 13
    symbolSize: fontSize
    weight: Font.Medium
    color: prominent ? "white" : Style.primary
    leftPadding: large ? 18 : small ? 10 : 14
    rightPadding: leftPadding
    topPadding: large ? 8 : small ? 4 : 6
    bottomPadding: topPadding

    background: Rectangle {
        radius: button.large ? 8 : button.small ? 6 : 7
        antialiasing: true
        color: button.prominent ? Style.accent : Style.quaternary
        border.width: button.prominent ? 0 : 1
        border.color: Style.quaternary
    }
}
