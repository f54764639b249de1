import QtQuick
import Kestrove.Design

// A card of the record page kept by an IdentifiedList that holds its leavers: when its value has
// gone it moves up out of its place as it fades, then lets its row go.
Loader {
    id: card

    required property var value
    required property bool leaving
    required property IdentifiedList list

    // An emptied loader keeps the size of the card it held: out of the way, it takes no room.
    visible: item !== null

    transform: Translate { id: shift }

    onLeavingChanged: {
        if (leaving) {
            leave.start()
        } else if (leave.running) {
            // Its value came back before it had gone.
            leave.stop()
            shift.y = 0
            opacity = 1
            visible = Qt.binding(() => card.item !== null)
        }
    }
    Component.onCompleted: if (leaving) card.list.letGo(card.value)

    SequentialAnimation {
        id: leave
        ParallelAnimation {
            NumberAnimation { target: card; property: "opacity"; to: 0; duration: 250; easing.type: Easing.OutQuad }
            NumberAnimation { target: shift; property: "y"; to: -24; duration: 250; easing.type: Easing.InQuad }
        }
        // Out of the column, and gone only once the column's own moves of it have ended: a
        // transition whose item is destroyed on its way never ends.
        PropertyAction { target: card; property: "visible"; value: false }
        PauseAnimation { duration: 450 }
        ScriptAction { script: card.list.letGo(card.value) }
    }
}
