import QtQuick
import QtQuick.Layouts
import Kestrove.Design

// The HubSpot pane: the dealership-wide CRM connection, and a fallback key for this computer in a
// masked field that writes the controller (which keeps it in the keychain).
ColumnLayout {
    id: pane

    required property Item view
    readonly property var vm: view.model

    spacing: 18

    FormSection {
        footer: "One approval covers the whole dealership. No CRM credential is kept on any machine, and Halvane can cut it off from HubSpot at any time without us."

        FormRow {
            objectName: "connection"
            title: pane.vm.connected ? "Connected" : "Not connected"
            detail: pane.vm.connectionDetail
            symbol: pane.vm.connected ? "seal-check" : "link-plus"
            symbolColor: pane.vm.connected ? Style.good : Style.secondary
            BorderedButton {
                objectName: "connect"
                visible: pane.vm.canConnect
                text: pane.vm.connected ? "Reconnect" : "Connect"
                onClicked: pane.vm.openConnection()
            }
        }
    }

    FormSection {
        footer: "Only used if the connection above is unavailable. Leave it empty \u2014 a key on every machine is the thing connecting once replaced."

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0
            PlainButton {
                objectName: "fallbackKey"
                Layout.fillWidth: true
                topPadding: 9
                bottomPadding: 9
                text: "Fallback key"
                symbol: "chevron-right"
                symbolSize: 10
                onClicked: pane.view.showingKey = !pane.view.showingKey
            }
            FieldBox {
                objectName: "accessKey"
                visible: pane.view.showingKey
                Layout.fillWidth: true
                Layout.topMargin: 6
                Layout.bottomMargin: 10
                placeholder: "Access key"
                masked: true
                mono: true
                fontSize: 12
                radius: 6
                text: pane.vm.pastedKey
                // Taken once the rep is done with it (Return, leaving the field, a paste), never
                // one keystroke at a time.
                onCommitted: (text) => {
                    if (text !== pane.vm.pastedKey)
                        pane.vm.pastedKey = text
                }
            }
        }
    }
}
