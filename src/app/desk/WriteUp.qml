import QtQuick
import QtQuick.Layouts
import Kestrove.Design
import Kestrove.Desk

// The write-up of a visit, one row per line: headings, paragraphs, bullets and gaps, every text
// whole (nothing is cut) and, with `selectable`, selectable.
ColumnLayout {
    id: writeUp

    // The narrative text, or undefined when the record has none.
    property var narrative
    property bool selectable: false

    spacing: 6

    WriteUpModel {
        id: rowsModel
        narrative: writeUp.narrative
    }

    Repeated {
        Layout.fillWidth: true
        spacing: writeUp.spacing
        model: rowsModel.rows

        delegate: Item {
            id: row

            required property var modelData
            readonly property string kind: modelData.kind
            readonly property bool bullet: kind === "bullet"
            readonly property bool heading: kind === "heading"

            objectName: kind
            implicitHeight: kind === "gap" ? 1 : line.implicitHeight

            Rectangle {
                objectName: "dot"
                visible: row.bullet
                y: 7
                width: 3
                height: 3
                radius: 1.5
                antialiasing: true
                color: Style.tertiary
            }

            TextEdit {
                id: line
                objectName: "text"
                visible: row.kind !== "gap"
                x: row.bullet ? 3 + 8 : 0
                width: row.width - x
                topPadding: row.heading ? 6 : 0
                text: row.modelData.text
                readOnly: true
                selectByMouse: writeUp.selectable
                activeFocusOnPress: writeUp.selectable
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.Wrap
                font.family: Style.fontFamily
                font.pixelSize: row.heading ? 11 : 13
                font.weight: row.heading ? Font.Medium : Font.Normal
                font.capitalization: row.heading ? Font.AllUppercase : Font.MixedCase
                font.letterSpacing: row.heading ? 0.6 : 0
                color: row.heading ? Style.accent : row.kind === "none" ? Style.secondary : Style.primary
                selectionColor: Style.accent
                selectedTextColor: "white"
            }
            LineSpacing {
                document: line.textDocument
                extra: row.kind === "paragraph" ? 3.5 : 0
            }
        }
    }
}
