import QtQuick
import Kestrove.Design

// A plain text field on a softly filled rounded box: the search, reference and form fields of
// the screens. Bind `text` to the caller's value and write each `edited` text back. Items given as
// `leading` or `trailing` (a symbol, a clear button, a "Load" button) sit in the box beside the
// field. The fill, its strength, the corner and the margins differ from screen to screen.
FocusScope {
    id: field

    property string text
    property string placeholder
    // The field's name for a screen reader, when its placeholder does not say it.
    property string label
    property real fontSize: 13
    property int weight: Font.Normal
    property bool mono: false
    // Shows dots in place of the characters (a pasted key).
    property bool masked: false
    property int minLines: 1
    property int maxLines: 1
    // Return in the one-line field is the field's own (`accepted`), never the sheet's default
    // button: for a field whose Return does something else, or nothing.
    property bool keepsReturn: false

    property color fill: Style.quaternary
    property real fillOpacity: 0.3
    // Focused, the fill is half as strong again (the check-in field's 0.3 becomes 0.45); a field
    // with no fill of its own takes that step over what it stands on.
    property real focusedFillOpacity: fillOpacity > 0 ? fillOpacity * 1.5 : 0.15
    property real radius: 10
    property real horizontalPadding: 12
    property real verticalPadding: 9
    property real spacing: 8
    property alias leading: leadingRow.data
    property alias trailing: trailingRow.data
    readonly property bool focused: entry.focused

    // Every edit the user makes, for callers whose `text` is bound to their own value.
    signal edited(string text)
    // Return in a one-line field.
    signal accepted()
    // The text the user is done with: Return, leaving the field, or a paste.
    signal committed(string text)

    implicitWidth: 220
    implicitHeight: Math.max(entry.implicitHeight, leadingRow.implicitHeight, trailingRow.implicitHeight) + 2 * verticalPadding

    // Types `text` over the field's text as if the user had.
    function edit(text) {
        const before = field.text
        field.edited(text)
        // A caller who wrote the text back (perhaps upper-cased) moved `text` through its binding;
        // only a caller who did not gets the typed text kept here.
        if (field.text === before && field.text !== text)
            field.text = text
    }

    Rectangle {
        objectName: "box"
        anchors.fill: parent
        radius: field.radius
        antialiasing: true
        color: field.fill
        opacity: field.focused ? field.focusedFillOpacity : field.fillOpacity
    }

    TapHandler { onTapped: entry.forceActiveFocus() }

    Row {
        id: leadingRow
        x: field.horizontalPadding
        anchors.verticalCenter: parent.verticalCenter
        spacing: field.spacing
    }

    FieldInput {
        id: entry
        x: leadingRow.x + (leadingRow.implicitWidth > 0 ? leadingRow.implicitWidth + field.spacing : 0)
        width: trailingRow.x - x - (trailingRow.implicitWidth > 0 ? field.spacing : 0)
        anchors.verticalCenter: parent.verticalCenter
        focus: true
        text: field.text
        placeholder: field.placeholder
        label: field.label
        fontSize: field.fontSize
        weight: field.weight
        mono: field.mono
        masked: field.masked
        minLines: field.minLines
        maxLines: field.maxLines
        keepsReturn: field.keepsReturn
        onEdited: (text) => field.edit(text)
        onAccepted: field.accepted()
        onCommitted: (text) => field.committed(text)
    }

    Row {
        id: trailingRow
        x: field.width - field.horizontalPadding - implicitWidth
        anchors.verticalCenter: parent.verticalCenter
        spacing: field.spacing
    }
}
