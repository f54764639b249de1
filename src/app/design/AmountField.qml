import QtQuick
import Kestrove.Design

// A compact dollar entry bound to a number: "$", a small monospaced field and an underline that
// lights up in the accent colour while the field has focus. The text is the user's own while they
// type; the number follows every key.
Item {
    id: field

    property real amount: 0
    // The width of the text field itself.
    property real fieldWidth: 80
    // The field's name for a screen reader.
    property string label
    readonly property alias text: input.text
    readonly property bool focused: input.activeFocus
    // Every change the user makes, for callers whose `amount` is bound to their own value.
    signal amountEdited(real amount)

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight

    // Types `text` as if the user had, for callers and tests that feed the field directly.
    function typeText(text) {
        const value = editor.type(text)
        field.amountEdited(value)
        // A caller who wrote the value back already moved `amount` through its binding.
        if (field.amount !== value)
            field.amount = value
    }

    AmountText {
        id: editor
        focused: input.activeFocus
    }

    Component.onCompleted: editor.appear(amount)
    onAmountChanged: editor.follow(amount)

    Row {
        id: row
        spacing: 5

        // Part of the field, as its placeholder is: a Text, not a StyledText, which a screen
        // reader would read on its own; the field says it.
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "$"
            textFormat: Text.PlainText
            font.family: Style.fontFamily
            font.pixelSize: Math.round(Style.body)
            color: Style.secondary
        }

        TextInput {
            id: input
            objectName: "input"
            // Out of sight it takes no keys (an item keeps the keyboard when it is hidden).
            enabled: field.visible
            activeFocusOnTab: true
            Accessible.role: Accessible.EditableText
            Accessible.name: field.label
            Accessible.description: "Dollars"
            anchors.verticalCenter: parent.verticalCenter
            width: field.fieldWidth
            clip: true
            text: editor.typed
            font.family: Style.monoFamily
            font.pixelSize: 13
            color: Style.primary
            selectByMouse: true
            selectionColor: Style.accent
            onTextEdited: field.typeText(text)

            // A Text, not a StyledText: it draws in the field's own font, whole.
            Text {
                visible: input.text.length === 0
                text: "0"
                textFormat: Text.PlainText
                font: input.font
                color: Style.tertiary
            }
        }
    }

    FieldUnderline {
        width: row.width
        y: row.height + 5 - height
        lit: field.focused
    }
}
