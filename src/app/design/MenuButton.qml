import QtQuick
import QtQuick.Controls as C
import QtQuick.Templates as T
import Kestrove.Design

// A borderless button that opens a menu below it, with no indicator beside its face. Its
// children are the menu's entries: give `Action`s (QtQuick.Controls), each with its text and
// what `onTriggered` does, and `MenuDivider`s between groups; the menu draws them, an Action given
// `property bool destructive: true` in the destructive colour. A menu whose entries change gives
// them as `entries` instead, texts in order ("" for a divider), and hears `picked` with the text
// of the one chosen. Clicking the button again closes the menu.
PlainButton {
    id: button

    default property alias items: menu.contentData
    readonly property alias menu: menu
    property var entries: []
    signal picked(string entry)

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

    Instantiator {
        model: button.entries
        delegate: QtObject {
            required property string modelData
            readonly property bool divider: modelData.length === 0
            readonly property QtObject entry: divider ? dividerComponent.createObject(null)
                                                      : actionComponent.createObject(null, { text: modelData })
        }
        onObjectAdded: (index, made) => {
            if (made.divider)
                menu.insertItem(index, made.entry)
            else
                menu.insertAction(index, made.entry)
        }
        // The menu destroys what it lets go.
        onObjectRemoved: (index, made) => {
            if (made.divider)
                menu.removeItem(made.entry)
            else
                menu.removeAction(made.entry)
        }
    }
    Component {
        id: actionComponent
        C.Action { onTriggered: button.picked(text) }
    }
    Component {
        id: dividerComponent
        MenuDivider { }
    }
}
