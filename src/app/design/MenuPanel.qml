import QtQuick
import QtQuick.Window
import QtQuick.Templates as T
import Kestrove.Design

// The drop-down menu of the menu button and the pop-up picker: one row per action, the row under
// the pointer in the accent colour, a check beside checked actions. It stays open while its
// button is pressed, so the button's own click can close it.
T.Menu {
    id: panel

    // Leaves room for checks beside the rows.
    property bool marks: false
    property real minimumWidth: 0
    // The control that opens it. The menu takes the keyboard while open; the control takes it
    // back after, with the reason it had it, unless an entry put it somewhere else.
    property Item opener: null

    property bool _openerHadFocus: false
    property int _openerFocusReason: Qt.OtherFocusReason
    onAboutToShow: {
        _openerHadFocus = opener !== null && opener.activeFocus
        _openerFocusReason = opener !== null ? opener.focusReason : Qt.OtherFocusReason
        // A screen reader meets the menu named by its title ("Warranty"). Qt Quick 6.4 names a menu
        // by nothing, and only the item it shows the menu in can be named.
        panel.background.parent.Accessible.name = panel.title
    }
    onClosed: {
        if (!_openerHadFocus || opener === null)
            return
        const focused = opener.Window.activeFocusItem
        if (focused === null || focused === opener.Window.contentItem)
            opener.forceActiveFocus(_openerFocusReason)
    }

    objectName: "menu"
    padding: 5
    margins: 6
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutsideParent

    implicitWidth: Math.max(minimumWidth, implicitBackgroundWidth, contentWidth + leftPadding + rightPadding)
    implicitHeight: contentHeight + topPadding + bottomPadding

    delegate: T.MenuItem {
        id: row

        // An action that destroys or takes away something says so in its colour.
        readonly property bool destructive: action !== null && action.destructive === true

        // A screen reader's press triggers the row as a click does; Qt Quick would not.
        Accessible.onPressAction: {
            if (!row.enabled)
                return
            if (row.action !== null)
                row.action.trigger(row)
            else
                row.clicked()
        }

        implicitWidth: leftPadding + label.implicitWidth + rightPadding
        implicitHeight: 24
        leftPadding: panel.marks ? 24 : 10
        rightPadding: 14
        font.family: Style.fontFamily
        font.pixelSize: 13

        // A Text, not a StyledText: it draws in the row's font, whole.
        contentItem: Text {
            id: label
            text: row.text
            textFormat: Text.PlainText
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
            font: row.font
            color: row.highlighted ? "white" : row.destructive ? Style.recording : Style.primary
            opacity: row.enabled ? 1 : 0.4
        }

        indicator: Icon {
            objectName: "check"
            x: 7
            anchors.verticalCenter: parent.verticalCenter
            visible: row.checked
            name: "checkmark"
            size: 11
            color: row.highlighted ? "white" : Style.primary
        }

        background: Rectangle {
            radius: 5
            color: row.highlighted ? (row.destructive ? Style.recording : Style.accent) : "transparent"
        }
    }

    contentItem: ListView {
        implicitHeight: contentHeight
        implicitWidth: {
            let widest = 0
            for (let i = 0; i < count; ++i) {
                const item = panel.itemAt(i)
                if (item)
                    widest = Math.max(widest, item.implicitWidth)
            }
            return widest
        }
        model: panel.contentModel
        interactive: Window.window ? contentHeight + panel.topPadding + panel.bottomPadding > Window.window.height : false
        clip: true
        currentIndex: panel.currentIndex
    }

    background: Rectangle {
        implicitWidth: 140
        radius: 8
        color: Style.surface
        border.width: 1
        border.color: Style.quaternary
    }
}
