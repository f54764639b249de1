import QtQuick
import QtQuick.Layouts
import Kestrove.Design
import Kestrove.Dashboards

// The Account pane: who is selling, who is signed in (with signing out), and the rep's site.
ColumnLayout {
    id: pane

    required property Item view
    readonly property var session: view.session
    readonly property var vm: view.model

    spacing: 18

    FormSection {
        header: "Selling as"
        footer: "Whose name goes on the deal."

        RepPicker {
            objectName: "repPicker"
            Layout.fillWidth: true
            Layout.topMargin: 10
            Layout.bottomMargin: 10
            session: pane.session
        }
    }

    FormSection {
        header: "Signed in"
        footer: "Kestrove never sees a password. Google confirms who you are; your seat decides what you can open."

        FormRow {
            objectName: "signedIn"
            title: pane.vm.signedInAs
            detail: pane.vm.signedInTo === undefined ? "" : pane.vm.signedInTo
            selectable: true
            BorderedButton {
                objectName: "signOut"
                text: "Sign out"
                color: Style.recording
                onClicked: pane.vm.signOut()
            }
        }
    }

    FormSection {
        footer: "Which showroom's floor you see. Taken from your HubSpot team when you have one."

        FormRow {
            title: "Your site"
            PopUpPicker {
                objectName: "site"
                title: "Your site"
                choices: pane.vm.siteChoices
                value: pane.vm.mySite
                onPicked: (site) => pane.session.setChosenSiteValue(site)
            }
        }
    }
}
