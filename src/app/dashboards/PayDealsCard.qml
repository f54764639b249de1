import QtQuick
import QtQuick.Layouts
import Kestrove.Design
import Kestrove.Dashboards

// Every deal of the month, best first; tapping one opens its working under it.
Card {
    id: card

    // The month's deals, best first, each with its working.
    property var deals: []
    // The id of the deal whose working is open, or undefined.
    property var opened: undefined

    signal toggled(var id)

    function fade(colour, amount) {
        return Qt.rgba(colour.r, colour.g, colour.b, colour.a * amount)
    }

    objectName: "deals"
    visible: card.deals.length > 0
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 14

        PayCardHeader {
            Layout.fillWidth: true
            symbol: "car"
            title: "Your deals"
            subtitle: "best first"
        }

        Repeated {
            Layout.fillWidth: true
            spacing: 0
            model: card.deals

            ColumnLayout {
                id: entry
                required property var modelData
                required property int index
                readonly property bool isOpen: card.opened === modelData.id
                spacing: 0

                PayDealRow {
                    deal: entry.modelData
                    isOpen: entry.isOpen
                    onTapped: card.toggled(entry.modelData.id)
                }
                PayWorking {
                    working: entry.modelData.working
                    open: entry.isOpen
                }
                Rectangle {
                    visible: entry.index < card.deals.length - 1
                    Layout.fillWidth: true
                    implicitHeight: 1
                    color: card.fade(Style.quaternary, 0.3)
                }
            }
        }
    }
}
