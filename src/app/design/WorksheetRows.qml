import QtQuick
import QtQuick.Layouts
import Kestrove.Design

// One row per worksheet line: its label, its amount and the line as the visit note will read it.
// The rows go straight into the caller's own column; only amounts are edited here.
Repeater {
    id: rows

    property WorksheetLines lines
    property real labelWidth: 120

    model: lines

    delegate: RowLayout {
        id: row

        required property int index
        required property string label
        required property real amount
        required property string readable

        width: parent ? parent.width : implicitWidth
        Layout.fillWidth: true
        spacing: 10

        // A label longer than its column wraps onto more lines; none is cut short.
        Text {
            objectName: "label"
            Layout.preferredWidth: rows.labelWidth
            Layout.alignment: Qt.AlignVCenter
            text: row.label
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.family: Style.fontFamily
            font.pixelSize: 13
            color: Style.primary
        }

        AmountField {
            Layout.alignment: Qt.AlignVCenter
            fieldWidth: 96
            label: row.label
            amount: row.amount
            onAmountEdited: (value) => rows.lines.setAmount(row.index, value)
        }

        Text {
            objectName: "readable"
            Layout.alignment: Qt.AlignVCenter
            text: row.readable
            textFormat: Text.PlainText
            font.family: Style.fontFamily
            font.pixelSize: 12
            color: Style.secondary
        }

        Item { Layout.fillWidth: true }
    }
}
