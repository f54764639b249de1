import QtQuick
import Kestrove.Design

// Read-only text a user may select and copy: by mouse, and from the keyboard once Tab reaches
// it (Shift+arrows, Ctrl+A, Ctrl+C). The ring shows only for focus that came from the keyboard,
// so clicking to select looks as it always did.
TextEdit {
    id: edit

    // What a screen reader calls it; the text itself unless the row gives a label.
    property string accessibleName: text
    // Set while focus was taken by a press, not by the keyboard.
    property bool pointerFocus: false

    readOnly: true
    selectByMouse: true
    selectByKeyboard: true
    activeFocusOnTab: true
    textFormat: TextEdit.PlainText
    selectionColor: Style.accent
    selectedTextColor: "white"

    // Read-only editable text, so that a screen reader offers selecting and copying it.
    Accessible.role: Accessible.EditableText
    Accessible.name: accessibleName
    Accessible.readOnly: true

    onActiveFocusChanged: if (!activeFocus) pointerFocus = false

    PointHandler {
        onActiveChanged: if (active) edit.pointerFocus = true
    }

    FocusRing {
        shown: edit.activeFocus && !edit.pointerFocus
        cornerRadius: 2
    }
}
