import QtQuick
import Kestrove.Design
import Kestrove.Controller
import Kestrove.Desk

// Starts another customer at the desk: with a typed deal reference, or as a walk-up with none.
Item {
    id: chip

    required property SessionViewModel session
    // The reference field is open.
    property bool adding: false
    property string reference
    // The control that takes the keyboard once a customer is added from the field: the strip
    // gives the new customer's chip. None, or nothing added, and "Another customer" takes it.
    property var addedControl: () => null
    property bool added: false

    implicitWidth: adding ? open.width : closed.implicitWidth
    implicitHeight: adding ? open.height : closed.implicitHeight
    width: implicitWidth
    height: implicitHeight

    CustomerStripModel {
        id: rules
        session: chip.session
    }

    // Adds a customer with what was typed, then closes and empties the field whatever came of it.
    function add() {
        chip.added = chip.session.addCustomer(rules.reference(chip.reference), false)
        chip.reference = ""
        chip.adding = false
    }

    function cancel() {
        chip.added = false
        chip.reference = ""
        chip.adding = false
    }

    onAddingChanged: if (adding) field.forceActiveFocus()

    // The field closes under the keyboard: the keyboard goes on to a control a screen reader
    // names, not to the page.
    FocusHandOver {
        from: open
        to: () => (chip.added ? chip.addedControl() : null) ?? another
    }

    Row {
        id: closed
        visible: !chip.adding
        spacing: 8

        PlainButton {
            id: another
            objectName: "anotherCustomer"
            text: "Another customer"
            symbol: "plus"
            fontSize: 12
            symbolSize: 11
            weight: Font.Medium
            color: "white"
            spacing: 7
            leftPadding: 13
            rightPadding: 13
            topPadding: 11
            bottomPadding: 11
            background: Rectangle { radius: 12; antialiasing: true; color: Style.accent }
            onClicked: chip.adding = true
        }

        PlainButton {
            objectName: "walkUp"
            text: "Walk-up"
            symbol: "figure-walk"
            help: "No deal yet — record now and attach it after"
            fontSize: 12
            symbolSize: 11
            weight: Font.Medium
            color: Style.secondary
            spacing: 7
            leftPadding: 13
            rightPadding: 13
            topPadding: 11
            bottomPadding: 11
            background: Rectangle {
                radius: 12
                antialiasing: true
                color: Qt.rgba(Style.quaternary.r, Style.quaternary.g, Style.quaternary.b, 0.35 * Style.quaternary.a)
            }
            onClicked: if (chip.session.addCustomer("", true)) walkedUp.say()
        }
    }

    // A walk-up starts at once, away from the keys, which stay here: the new customer's chip is said.
    SpokenLine {
        id: walkedUp
        text: rules.currentName
    }

    Rectangle {
        id: open
        objectName: "adding"
        visible: chip.adding
        width: openRow.implicitWidth + 24
        height: Math.max(openRow.implicitHeight + 18, another.implicitHeight)
        radius: 12
        antialiasing: true
        color: Qt.rgba(Style.quaternary.r, Style.quaternary.g, Style.quaternary.b, 0.3 * Style.quaternary.a)

        Row {
            id: openRow
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8

            FieldBox {
                id: field
                objectName: "reference"
                anchors.verticalCenter: parent.verticalCenter
                width: 92
                text: chip.reference
                placeholder: "Reference"
                fontSize: 12
                weight: Font.Medium
                fillOpacity: 0
                horizontalPadding: 0
                verticalPadding: 2
                onEdited: (text) => chip.reference = text
                onAccepted: chip.add()
            }

            BorderedButton {
                objectName: "add"
                anchors.verticalCenter: parent.verticalCenter
                prominent: true
                small: true
                text: "Add"
                onClicked: chip.add()
            }

            PlainButton {
                objectName: "cancel"
                Accessible.name: "Cancel"
                anchors.verticalCenter: parent.verticalCenter
                symbol: "xmark"
                fontSize: 10
                color: Style.tertiary
                onClicked: chip.cancel()
            }
        }
    }
}
