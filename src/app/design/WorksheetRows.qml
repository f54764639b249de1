import QtQuick
import QtQuick.Layouts
import Kestrove.Design

// One row per worksheet line: its label, its amount and the line as the visit note will read it.
// Only amounts are edited here.
Repeated {
    id: rows

    property WorksheetLines lines
    property real labelWidth: 120

    Layout.fillWidth: true
    model: lines

    delegate: RowLayout {
        id: row

        required property int index
        required property string label
        required property real amount
        required property string readable

        spacing: Style.mediumSpacing

        // A label longer than its column wraps onto more lines; none is cut short.
        StyledText {
            objectName: "label"
            Layout.preferredWidth: rows.labelWidth
            Layout.alignment: Qt.AlignVCenter
            text: row.label
            wrapMode: Text.Wrap
            size: Style.callout
            color: Style.primary
        }

        AmountField {
            Layout.alignment: Qt.AlignVCenter
            fieldWidth: 96
            label: row.label
            amount: row.amount
            onAmountEdited: (value) => rows.lines.setAmount(row.index, value)
        }

        StyledText {
            objectName: "readable"
            Layout.alignment: Qt.AlignVCenter
            text: row.readable
            size: Style.body
            color: Style.secondary
        }

        Item { Layout.fillWidth: true }
    }
}
