import QtQuick
import QtQuick.Window
import Kestrove.Design

// A dialog window of a fixed size over the window it is declared in, which it keeps from input
// while shown. Return presses `defaultButton` (unless the focused field takes Return itself, as a
// multi-line field does); Escape and the window's own close are one `dismissed` signal, which the
// caller answers, usually by clearing what `shown` is bound to. A sheet declared inside another
// sheet opens over it.
Window {
    id: sheet

    property bool shown: false
    // The button that Return presses: anything with a `clicked` signal; pressed only while it is
    // visible and enabled.
    property Item defaultButton
    // The control of the window below that takes the keys when the one that had them as the sheet
    // opened goes while it is open (a count that opened it, gone with the last visit it counted):
    // an item, or a function that gives one. Without it, they are left where Qt leaves them.
    property var keysBack: null
    default property alias content: body.data

    signal dismissed()

    flags: Qt.Dialog
    modality: Qt.WindowModal
    color: Style.surface
    minimumWidth: width
    maximumWidth: width
    minimumHeight: height
    maximumHeight: height

    // Presses the default button; false when there is none to press.
    function pressDefault() {
        const button = sheet.defaultButton
        if (!button || !button.visible || !button.enabled)
            return false
        button.clicked()
        return true
    }

    // Through `visible`, not show(): a sheet made before its page is in a window waits for that
    // window and shows with it.
    function follow() {
        if (shown && !visible) {
            // Over the middle of the window below; a compositor may place it itself.
            const below = sheet.transientParent
            if (below) {
                x = below.x + (below.width - width) / 2
                y = below.y + Math.max(0, (below.height - height) / 3)
            }
            // The control that opened it, read before the sheet shows: showing, it takes the keys
            // from the window below at once.
            const opened = below ? below.activeFocusItem : null
            opener.from = opened && opened.activeFocusOnTab ? opened : null
            visible = true
        } else if (!shown && visible) {
            visible = false
        }
    }

    onShownChanged: follow()
    Component.onCompleted: follow()
    onVisibleChanged: {
        if (visible) {
            raise()
            requestActivate()
        } else {
            opener.from = null
        }
    }
    // Handed over while the sheet is open, the keys are where the window below puts them back.
    FocusHandOver {
        id: opener
        to: sheet.keysBack
    }
    // Qt says where the focus stands before it says that the sheet is active; said again once
    // it is, a screen reader meets the sheet's title and its focused control as it opens.
    onActiveChanged: if (active) Focus.announce(activeFocusItem)
    onClosing: (close) => {
        close.accepted = false
        sheet.dismissed()
    }

    // A screen reader meets it as a dialog named by its title, whatever window it stands in.
    FocusScope {
        id: body
        objectName: "body"
        anchors.fill: parent
        focus: true
        Accessible.role: Accessible.Dialog
        Accessible.name: sheet.title

        Keys.onReturnPressed: (event) => event.accepted = sheet.pressDefault()
        Keys.onEnterPressed: (event) => event.accepted = sheet.pressDefault()
        Keys.onEscapePressed: sheet.dismissed()
    }
}
