import QtQuick
import Kestrove.Controller
import Kestrove.Shell

// The rep's working surface: the recording desk, the car and the customers at the desk, the
// embedded deal builder, the scoreboard and the results of filing, each present under its rule.
Item {
    id: page

    required property SessionViewModel session
    property QtObject seatSession

    readonly property var items: model.items
    function shows(item) { return page.items.indexOf(item) >= 0 }

    implicitHeight: column.implicitHeight + 30

    RecordPageModel {
        id: model
        session: page.session
        seatSession: page.seatSession
    }

    Column {
        id: column
        objectName: "recordColumn"
        width: Math.min(560, page.width - 60)
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 18

        // Cards move in from the top with a fade; the rest springs to its new place. A move that
        // interrupts a card's fade-in stops the fade where it was, so the move finishes it.
        add: Transition {
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 300; easing.type: Easing.OutQuad }
            NumberAnimation { property: "y"; from: ViewTransition.destination.y - 24; duration: 400; easing.type: Easing.OutBack; easing.overshoot: 0.6 }
        }
        move: Transition {
            NumberAnimation { property: "opacity"; to: 1; duration: 300; easing.type: Easing.OutQuad }
            NumberAnimation { property: "y"; duration: 400; easing.type: Easing.OutBack; easing.overshoot: 0.6 }
        }

        Slot {
            objectName: "recordPanel"
            width: column.width
            type: "Kestrove.Desk/RecordPanel"
            properties: ({ session: page.session })
        }

        // The car card fades out as it fades in, showing the deal it had until it has gone.
        Slot {
            id: carCard
            objectName: "carCard"
            readonly property bool wanted: page.shows("carCard")
            readonly property bool leaving: fadeOut.running
            property var deal
            width: column.width
            active: wanted || leaving
            type: "Kestrove.Desk/CarCard"
            properties: ({ session: page.session, deal: carCard.deal })

            // Not emptied as the deal goes, before the card knows to leave.
            Binding on deal {
                when: page.session.desk.currentDeal !== undefined && page.session.desk.currentDeal !== null
                value: page.session.desk.currentDeal
                restoreMode: Binding.RestoreNone
            }
            // Back again, it shows whole (the column's entrance fades it in when it was gone).
            onWantedChanged: {
                if (!wanted && item) {
                    fadeOut.start()
                } else if (wanted) {
                    fadeOut.stop()
                    opacity = 1
                }
            }
            NumberAnimation { id: fadeOut; target: carCard; property: "opacity"; to: 0; duration: 300; easing.type: Easing.OutQuad }
        }

        Slot {
            objectName: "customerStrip"
            width: column.width
            active: page.shows("customerStrip")
            type: "Kestrove.Desk/CustomerStrip"
            properties: ({ session: page.session })
        }

        Slot {
            objectName: "builder"
            width: column.width
            type: "Kestrove.Builder/BuilderView"
            properties: ({ session: page.session, embedded: true })
        }

        Slot {
            objectName: "scoreboard"
            width: column.width
            active: page.shows("scoreboard")
            type: "Kestrove.Dashboards/Scoreboard"
            properties: ({ session: page.session })
        }

        Slot {
            objectName: "todayPanel"
            width: column.width
            active: page.shows("todayPanel")
            type: "Kestrove.Desk/TodayPanel"
            properties: ({ session: page.session })
        }

        Repeater {
            objectName: "confirmCards"
            // Kept by id, so a card keeps what was typed on it while others come and go.
            model: IdentifiedList {
                id: confirmList
                holdsLeavers: true
                values: page.shows("confirmCards") ? page.session.filing.confirmations : []
            }
            delegate: LeavingCard {
                list: confirmList
                objectName: "confirmCard"
                width: column.width
                type: "Kestrove.Desk/ConfirmCard"
                properties: ({ session: page.session, confirmation: value })
            }
        }

        Repeater {
            objectName: "filedCards"
            // Kept by id, so a card keeps what was typed on it while others come and go.
            model: IdentifiedList {
                id: filedList
                holdsLeavers: true
                values: page.shows("filedCards") ? page.session.filing.recentlyFiled : []
            }
            delegate: LeavingCard {
                list: filedList
                objectName: "filedCard"
                width: column.width
                type: "Kestrove.Desk/FiledCard"
                properties: ({ session: page.session, filed: value })
            }
        }

        Slot {
            objectName: "failureCard"
            width: column.width
            active: page.shows("failureCard")
            type: "Kestrove.Desk/FailureCard"
            properties: ({ session: page.session, message: page.session.desk.state.message })
        }

        Slot {
            objectName: "quietState"
            width: column.width
            active: page.shows("quietState")
            type: "Kestrove.Desk/QuietState"
            properties: ({ session: page.session })
        }
    }
}
