import QtQuick
import Kestrove.Design

// A list in a layout's cell: its delegate made once for each entry of its model, one under
// another or side by side. Qt 6.4's layouts can read a delegate that a repeater has just freed
// when its list changes while they arrange, so a repeater never stands in a layout: its rows
// stand here, placed the moment the list changes, and the layout sees only this item, sized to
// them. Rows take the list's width (`fill`), or share it side by side; see RowPlacer.
//
//     Repeated {
//         Layout.fillWidth: true
//         spacing: Style.hairSpacing
//         model: rules.rows
//         WaitingRow { required property var modelData; person: modelData }
//     }
RowPlacer {
    property alias model: repeater.model
    default property alias delegate: repeater.delegate
    readonly property alias count: repeater.count

    function itemAt(index) {
        return repeater.itemAt(index)
    }

    Repeater {
        id: repeater
    }
}
