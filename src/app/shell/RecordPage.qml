import QtQuick
import Kestrove.Builder
import Kestrove.Controller
import Kestrove.Dashboards
import Kestrove.Design
import Kestrove.Desk
import Kestrove.Shell

// The rep's working surface: the recording desk, the car and the customers at the desk, the
// embedded deal builder, the scoreboard and the results of filing, each present under its rule.
// A card that comes and goes is a loader, hidden while empty: an emptied loader keeps the size of
// the card it held, and out of the way it takes no room.
Item {
    id: page

    required property SessionViewModel session
    property QtObject seatSession
    // Where the keys go once what they stood on has gone.
    readonly property Item recordButton: panel.recordButton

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

        RecordPanel {
            id: panel
            objectName: "recordPanel"
            width: column.width
            session: page.session
        }

        // The car card fades out as it fades in, showing the deal it had until it has gone.
        Loader {
            id: carCard
            objectName: "carCard"
            readonly property bool wanted: page.shows("carCard")
            readonly property bool leaving: fadeOut.running
            property var deal
            width: column.width
            visible: item !== null
            active: wanted || leaving
            sourceComponent: CarCard {
                session: page.session
                deal: carCard.deal
            }

            // Not emptied as the deal goes, before the card knows to leave.
            Binding on deal {
                when: model.currentDeal !== undefined && model.currentDeal !== null
                value: model.currentDeal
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

        Loader {
            objectName: "customerStrip"
            width: column.width
            visible: item !== null
            active: page.shows("customerStrip")
            // A customer finished from their chip leaves with it: the keys go to the record button,
            // as they stay there after Stop, not to the page, also once the outcome sheet closes.
            sourceComponent: CustomerStrip {
                session: page.session
                finishedControl: () => panel.recordButton
            }
        }

        BuilderView {
            objectName: "builder"
            width: column.width
            session: page.session
            embedded: true
        }

        Loader {
            objectName: "scoreboard"
            width: column.width
            visible: item !== null
            active: page.shows("scoreboard")
            sourceComponent: Scoreboard { session: page.session }
        }

        Loader {
            objectName: "todayPanel"
            width: column.width
            visible: item !== null
            active: page.shows("todayPanel")
            sourceComponent: TodayPanel { session: page.session }
        }

        Repeater {
            objectName: "confirmCards"
            // Kept by id, so a card keeps what was typed on it while others come and go.
            model: IdentifiedList {
                id: confirmList
                holdsLeavers: true
                values: page.shows("confirmCards") ? model.confirmations : []
            }
            delegate: LeavingCard {
                id: confirmCard
                list: confirmList
                objectName: "confirmCard"
                width: column.width
                sourceComponent: ConfirmCard {
                    session: page.session
                    confirmation: confirmCard.value
                }
            }
        }

        Repeater {
            objectName: "filedCards"
            // Kept by id, so a card keeps what was typed on it while others come and go.
            model: IdentifiedList {
                id: filedList
                holdsLeavers: true
                values: page.shows("filedCards") ? model.recentlyFiled : []
            }
            delegate: LeavingCard {
                id: filedCard
                list: filedList
                objectName: "filedCard"
                width: column.width
                sourceComponent: FiledCard {
                    session: page.session
                    filed: filedCard.value
                }
            }
        }

        Loader {
            objectName: "failureCard"
            width: column.width
            visible: item !== null
            active: page.shows("failureCard")
            sourceComponent: FailureCard {
                session: page.session
                message: model.failure
            }
        }

        Loader {
            objectName: "quietState"
            width: column.width
            visible: item !== null
            active: page.shows("quietState")
            sourceComponent: QuietState { }
        }
    }
}
