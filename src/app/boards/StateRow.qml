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

    // The table's columns are fixed: one cell each, none repeated.
    component Cell: StyledText {
        required property int column
        Layout.preferredWidth: row.widths[column] < 0 ? -1 : row.widths[column]
        Layout.fillWidth: row.widths[column] < 0
        horizontalAlignment: column === 0 ? Text.AlignLeft : Text.AlignRight
        text: row.cells[column] ?? ""
        mono: !row.header && column !== 0
        size: row.header ? Style.caption : column === 0 ? Style.callout : Style.body
        font.weight: row.header ? Font.Medium : column === 0 ? Font.DemiBold : Font.Medium
        color: row.header ? Style.secondary
            : column === 2 ? Style.good
            : column === 4 ? Style.inHouse
            : column === 5 ? row.bareColour
            : Style.primary
    }

    Cell { column: 0 }
    Cell { column: 1 }
    Cell { column: 2 }
    Cell { column: 3 }
    Cell { column: 4 }
    Cell { column: 5 }
}
