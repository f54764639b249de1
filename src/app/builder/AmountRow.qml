import QtQuick
import QtQuick.Layouts
import Kestrove.Design

// The builder's label-and-amount line. `row` is the model's row: label, amount (its text), bold
// and good. A bold row is a total, in the primary colour throughout.
RowLayout {
    id: line

    property var row: ({})
    // The amount's colour when the row is neither bold nor a credit.
    property color tint: Style.secondary

    Layout.fillWidth: true
    spacing: Style.spacing

    StyledText {
        objectName: "label"
        Layout.fillWidth: true
        text: line.row.label ?? ""
        elide: Text.ElideRight
        maximumLineCount: 1
        size: line.row.bold ? Style.body : Style.footnote
        font.weight: line.row.bold ? Font.Medium : Font.Normal
        color: line.row.bold ? Style.primary : Style.secondary
    }

    StyledText {
        objectName: "amount"
        text: line.row.amount ?? ""
        mono: true
        size: line.row.bold ? Style.body : Style.footnote
        font.weight: Font.Medium
        color: line.row.bold ? Style.primary : (line.row.good ? Style.good : line.tint)
    }
}
