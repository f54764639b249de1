import QtQuick
import Kestrove.Design
import Kestrove.Controller
import Kestrove.Desk

// The customers at the desk: who is being recorded, who is parked and for how long, and the way
// to add another. Every action is one call on the controller.
Item {
    id: strip

    required property SessionViewModel session
    // Where the keys go when a customer is finished from their chip, which goes with them.
    property var finishedControl: () => null

    implicitWidth: 400
    implicitHeight: column.implicitHeight

    CustomerStripModel {
        id: customers
        session: strip.session
    }

    Column {
        id: column
        width: strip.width
        spacing: Style.mediumSpacing

        Item {
            width: parent.width
            height: Math.max(heading.implicitHeight, count.implicitHeight)

            StyledText {
                id: heading
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                text: "With you now"
                color: Style.secondary
                size: Style.body
                font.weight: Font.Medium
            }
            StyledText {
                id: count
                objectName: "count"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: customers.countText
                color: Style.secondary
                size: Style.footnote
            }
        }

        ListView {
            id: row
            objectName: "chips"
            width: parent.width
            height: 52
            orientation: ListView.Horizontal
            spacing: Style.mediumSpacing
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: customers

            delegate: Item {
                id: place
                required property var customerID
                required property string title
                required property string heard
                required property string initials
                required property string status
                required property bool isCurrent
                required property string finishHelp
                readonly property Item control: chip.control

                width: chip.width
                height: row.height

                CustomerChip {
                    id: chip
                    anchors.verticalCenter: parent.verticalCenter
                    session: strip.session
                    customerID: place.customerID
                    title: place.title
                    heard: place.heard
                    initials: place.initials
                    status: place.status
                    isCurrent: place.isCurrent
                    finishHelp: place.finishHelp
                    afterFinish: strip.finishedControl
                }
            }

            footer: Item {
                width: customers.canAdd ? adder.width + row.spacing : 0
                height: row.height
                visible: customers.canAdd

                AddCustomerChip {
                    id: adder
                    x: row.spacing
                    anchors.verticalCenter: parent.verticalCenter
                    session: strip.session
                    // A customer added comes last on the row: brought into view, their chip
                    // takes the keyboard.
                    addedControl: () => {
                        row.forceLayout()
                        row.positionViewAtIndex(row.count - 1, ListView.Contain)
                        const place = row.itemAtIndex(row.count - 1)
                        return place ? place.control : null
                    }
                }
            }
        }
    }
}
