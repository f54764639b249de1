import QtQuick
import QtQuick.Layouts
import Kestrove.Design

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

        // The dashboards' rep picker once the application has it; until then the CRM's sales
        // people in a plain menu.
        Loader {
            id: repPicker
            objectName: "repPicker"
            Layout.fillWidth: true
            active: pane.vm.repPicker.length > 0
            Component.onCompleted: if (active) setSource(pane.vm.repPicker, { session: pane.session })
        }
        Item {
            visible: repPicker.status !== Loader.Ready
            Layout.fillWidth: true
            implicitHeight: salesPeople.implicitHeight + 18
            PopUpPicker {
                id: salesPeople
                anchors.verticalCenter: parent.verticalCenter
                objectName: "salesPeople"
                choices: pane.session.readiness.salesPeople.map((person) => ({ label: person.name, value: person.id }))
                value: pane.session.settings.ownerID
                onPicked: (id) => {
                    const people = pane.session.readiness.salesPeople
                    for (let i = 0; i < people.length; ++i) {
                        if (people[i].id === id)
                            pane.session.choose(people[i])
                    }
                }
            }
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
                choices: pane.vm.siteChoices
                value: pane.session.floor.mySite === undefined ? "" : pane.session.floor.mySite
                onPicked: (site) => pane.session.setChosenSiteValue(site)
            }
        }
    }
}
