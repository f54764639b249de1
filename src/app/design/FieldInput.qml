import QtQuick
import Kestrove.Design

// The bare text entry of the two field looks: the caller's text, a placeholder while it is empty,
// one line, or wrapping lines that grow from `minLines` to `maxLines` and then scroll. The text is
// the caller's: a change from outside always shows, and each edit is reported by `edited`.
FocusScope {
    id: entry

    property string text
    property string placeholder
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
            text: entry.text
            font: entry.font
            color: Style.primary
            clip: true
            selectByMouse: true
            selectionColor: Style.accent
            selectedTextColor: "white"
            horizontalAlignment: entry.horizontalAlignment
            echoMode: entry.masked ? TextInput.Password : TextInput.Normal
            onTextEdited: entry.edited(text)
            onAccepted: entry.accepted()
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
                    text: entry.text
                    textFormat: TextEdit.PlainText
                    wrapMode: TextEdit.Wrap
                    font: entry.font
                    color: Style.primary
                    selectByMouse: true
                    selectionColor: Style.accent
                    selectedTextColor: "white"
                    horizontalAlignment: entry.horizontalAlignment
                    // A change the caller made arrives equal to its text; anything else was typed.
                    onTextChanged: if (text !== entry.text) entry.edited(text)
                    onCursorRectangleChanged: scroller.follow(cursorRectangle)
                }
            }
        }
    }
}
