import QtQuick
import QtQuick.Templates as T
import Kestrove.Design

// A line between groups of a menu's entries, in the colour of every divider of the design. It
// asks for no width of its own: the menu is as wide as its widest entry, and the line spans it.
T.MenuSeparator {
    objectName: "divider"
    implicitWidth: leftPadding + rightPadding
    implicitHeight: topPadding + bottomPadding + 1
    leftPadding: 8
    rightPadding: 8
    topPadding: 4
    bottomPadding: 4

    contentItem: Rectangle {
        objectName: "dividerLine"
        implicitHeight: 1
        color: Style.quaternary
    }
}
