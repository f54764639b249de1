import QtQuick
import Kestrove.Design

// A plain text field over a rule that lights up in the accent colour while it has focus: the
// reference and promise fields of the record page and its sheets. Bind `text` to the caller's
// value and write each `edited` text back; one line, or with `maxLines` above 1 a wrapping field
// that grows to that many lines.
FocusScope {
    id: field

    property string text
    property string placeholder
    // The field's name for a screen reader, when its placeholder does not say it.
    property string label
    property real fontSize: 13
    property int weight: Font.Normal
    property bool mono: false
    property int minLines: 1
    property int maxLines: 1
    property real verticalPadding: 8
    property int horizontalAlignment: TextInput.AlignLeft
    readonly property bool focused: entry.focused

    // Every edit the user makes, for callers whose `text` is bound to their own value.
    signal edited(string text)
    // Return in a one-line field.
    signal accepted()

    implicitWidth: 200
    implicitHeight: entry.implicitHeight + 2 * verticalPadding

    // Types `text` over the field's text as if the user had.
    function edit(text) {
        const before = field.text
        field.edited(text)
        // A caller who wrote the text back (perhaps upper-cased) moved `text` through its binding;
        // only a caller who did not gets the typed text kept here.
        if (field.text === before && field.text !== text)
            field.text = text
    }

    TapHandler { onTapped: entry.forceActiveFocus() }

    FieldInput {
        id: entry
        y: field.verticalPadding
        width: parent.width
        focus: true
        text: field.text
        placeholder: field.placeholder
        label: field.label
        fontSize: field.fontSize
        weight: field.weight
        mono: field.mono
        minLines: field.minLines
        maxLines: field.maxLines
        horizontalAlignment: field.horizontalAlignment
        onEdited: (text) => field.edit(text)
        onAccepted: field.accepted()
    }

    FieldUnderline {
        anchors.bottom: parent.bottom
        width: parent.width
        lit: field.focused
    }
}
