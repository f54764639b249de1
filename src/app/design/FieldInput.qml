import QtQuick
import Kestrove.Design

// The bare text entry of the two field looks: the caller's text, a placeholder while it is empty,
// one line, or wrapping lines that grow from `minLines` to `maxLines` and then scroll. The text is
// the caller's: a change from outside always shows, and each edit is reported by `edited`. A text
// the user is done with (Return, leaving the field, a paste) is reported by `committed`.
FocusScope {
    id: entry

    property string text
    property string placeholder
    // The field's name for a screen reader: its label, or else its placeholder.
    property string label
    readonly property string accessibleName: label.length > 0 ? label : placeholder
    property real fontSize: 13
    property int weight: Font.Normal
    property bool mono: false
    property bool masked: false
    property int minLines: 1
    property int maxLines: 1
    // Return in a one-line entry stops here instead of going on to the window (a sheet's default
    // button).
    property bool keepsReturn: false
    property int horizontalAlignment: TextInput.AlignLeft
    readonly property bool multiline: maxLines > 1
    readonly property bool focused: activeFocus
    readonly property Item input: editor.item ? (multiline ? editor.item.input : editor.item) : null

    signal edited(string text)
    // Return in a one-line entry (a multi-line one takes it as a new line).
    signal accepted()
    // The text as the user left it: Return in a one-line entry, leaving the entry, or a paste (a
    // paste key, or an edit that put in more than one character at once), reported after its
    // `edited`.
    signal committed(string text)

    // How many characters an edit from `before` to `after` put in, past what both share at
    // their two ends.
    function inserted(before, after) {
        let start = 0
        while (start < before.length && start < after.length && before[start] === after[start])
            ++start
        let end = 0
        while (end < before.length - start && end < after.length - start
               && before[before.length - 1 - end] === after[after.length - 1 - end])
            ++end
        return after.length - start - end
    }
    // A paste key was pressed: the edit it makes is a paste.
    property bool pasting: false
    function watchPaste(event) {
        entry.pasting = event.matches(StandardKey.Paste)
        event.accepted = false
    }
    // Reports a user's edit from `before` to `after`.
    function report(before, after) {
        const pasted = entry.pasting || entry.inserted(before, after) > 1
        entry.pasting = false
        entry.edited(after)
        if (pasted)
            entry.committed(after)
    }

    // Moves the keyboard focus on from `from`, forwards or backwards, as Tab does.
    function leave(from, forward) {
        const next = from.nextItemInFocusChain(forward)
        if (next && next !== from)
            next.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
    }

    function keep(event) {
        event.accepted = entry.keepsReturn
        if (entry.keepsReturn)
            entry.accepted()
    }

    implicitWidth: 160
    implicitHeight: editor.item ? editor.item.height : 0

    FontMetrics {
        id: metrics
        font: entry.font
    }
    readonly property font font: Qt.font({
        family: mono ? Style.monoFamily : Style.fontFamily,
        pixelSize: Math.round(fontSize),
        weight: weight
    })

    Loader {
        id: editor
        width: parent.width
        focus: true
        sourceComponent: entry.multiline ? lines : line
    }

    // A Text, not a StyledText: it draws in the field's own font, whole.
    Text {
        objectName: "placeholder"
        visible: entry.text.length === 0
        width: parent.width
        text: entry.placeholder
        textFormat: Text.PlainText
        elide: Text.ElideRight
        horizontalAlignment: entry.horizontalAlignment
        font: entry.font
        color: Style.tertiary
    }

    Component {
        id: line
        TextInput {
            objectName: "input"
            focus: true
            // Out of sight it takes no keys: an item keeps the keyboard when it is hidden, so a
            // field hidden while it had it would go on taking what is typed. Disabled, it hands the
            // keyboard to its scope, and takes it back when shown again.
            enabled: entry.visible
            activeFocusOnTab: true
            Accessible.role: Accessible.EditableText
            Accessible.name: entry.accessibleName
            Accessible.passwordEdit: entry.masked
            text: entry.text
            font: entry.font
            color: Style.primary
            clip: true
            selectByMouse: true
            selectionColor: Style.accent
            selectedTextColor: "white"
            horizontalAlignment: entry.horizontalAlignment
            echoMode: entry.masked ? TextInput.Password : TextInput.Normal
            // The text before its latest change, and after it, whichever of the two signals of
            // an edit comes first.
            property string previous
            property string current
            Component.onCompleted: { previous = text; current = text }
            onTextChanged: { previous = current; current = text }
            onTextEdited: entry.report(current === text ? previous : current, text)
            onAccepted: entry.accepted()
            onEditingFinished: entry.committed(text)
            Keys.onPressed: (event) => entry.watchPaste(event)
            // The entry passes Return on after `accepted`; one that keeps it answers it itself.
            Keys.onReturnPressed: (event) => entry.keep(event)
            Keys.onEnterPressed: (event) => entry.keep(event)
        }
    }

    Component {
        id: lines
        FocusScope {
            readonly property Item input: edit
            height: scroller.height
            focus: true

            Flickable {
                id: scroller
                readonly property real lineHeight: metrics.lineSpacing
                width: parent.width
                height: Math.min(Math.max(edit.contentHeight, entry.minLines * lineHeight), entry.maxLines * lineHeight)
                contentWidth: width
                contentHeight: edit.contentHeight
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                interactive: contentHeight > height

                function follow(r) {
                    if (contentY >= r.y)
                        contentY = r.y
                    else if (contentY + height <= r.y + r.height)
                        contentY = r.y + r.height - height
                }

                TextEdit {
                    id: edit
                    objectName: "input"
                    width: scroller.width
                    focus: true
                    enabled: entry.visible // out of sight it takes no keys, as the one-line entry
                    activeFocusOnTab: true
                    Accessible.role: Accessible.EditableText
                    Accessible.name: entry.accessibleName
                    Accessible.multiLine: true
                    text: entry.text
                    textFormat: TextEdit.PlainText
                    wrapMode: TextEdit.Wrap
                    font: entry.font
                    color: Style.primary
                    selectByMouse: true
                    selectionColor: Style.accent
                    selectedTextColor: "white"
                    horizontalAlignment: entry.horizontalAlignment
                    // The text before the latest change.
                    property string shown
                    Component.onCompleted: shown = text
                    // A change the caller made arrives equal to its text; anything else was typed.
                    onTextChanged: {
                        const before = shown
                        shown = text
                        if (text !== entry.text)
                            entry.report(before, text)
                    }
                    onEditingFinished: entry.committed(text)
                    Keys.onPressed: (event) => entry.watchPaste(event)
                    // Tab leaves the field as it leaves every other, never typing a tab.
                    Keys.onTabPressed: entry.leave(edit, true)
                    Keys.onBacktabPressed: entry.leave(edit, false)
                    onCursorRectangleChanged: scroller.follow(cursorRectangle)
                }
            }
        }
    }
}
