import QtQuick
import QtQuick.Layouts
import Kestrove.Design

// One row of the national board's state table, or its header.
RowLayout {
    id: row

    property bool header: false
    // state, cars, VAS margin, per car, finance, bare
    property var cells: []
    property color bareColour: Style.secondary

    readonly property var widths: [54, 44, -1, 66, 58, 40]

    Layout.fillWidth: true

    Repeater {
        model: row.cells.length
        StyledText {
            required property int index
            Layout.preferredWidth: row.widths[index] < 0 ? -1 : row.widths[index]
            Layout.fillWidth: row.widths[index] < 0
            horizontalAlignment: index === 0 ? Text.AlignLeft : Text.AlignRight
            text: row.cells[index]
            mono: !row.header && index !== 0
            size: row.header ? Style.caption : index === 0 ? Style.callout : Style.body
            font.weight: row.header ? Font.Medium : index === 0 ? Font.DemiBold : Font.Medium
            color: row.header ? Style.secondary
                : index === 2 ? Style.good
                : index === 4 ? Style.inHouse
                : index === 5 ? row.bareColour
                : Style.primary
        }
    }
}
