import QtQuick
import QtQuick.Templates as T
import Kestrove.Design

// A borderless button that opens a menu below it, with no indicator beside its face. Its
// children are the menu's entries: give `Action`s (QtQuick.Controls), each with its text and
// what `onTriggered` does; the menu draws them, an Action given `property bool destructive: true`
// in the destructive colour. Clicking the button again closes the menu.
PlainButton {
    id: button

    default property alias items: menu.contentData
    readonly property alias menu: menu

    onClicked: {
        if (menu.visible)
            menu.close()
        else
            menu.popup(button, 0, button.height + 2)
    }

    MenuPanel {
        id: menu
        parent: button
        opener: button
    }
}
