import QtQuick
import QtQuick.Layouts
import Kestrove.Design

// The Team pane: how many seats are on, and the way into the seats sheet.
ColumnLayout {
    id: pane

    required property Item view
    readonly property var vm: view.model

    spacing: 18

    FormSection {
        footer: "Add people one at a time, or several at once on rollout day."

        FormRow {
            objectName: "seats"
            title: "Seats and keys"
            detail: pane.vm.floorSummary
            symbol: "person-key"
            symbolColor: Style.accent
            BorderedButton {
                objectName: "open"
                text: "Open"
                onClicked: pane.view.showingSeats = true
            }
        }
    }
}
