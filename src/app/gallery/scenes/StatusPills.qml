import QtQuick
import Kestrove.Design

Frame {
    title: "Status pills"

    Column {
        spacing: 14
        Row {
            spacing: 10
            StatusPill { text: "Recording"; colour: Style.recording; pulses: true }
            StatusPill { text: "Waiting for a deal"; colour: Style.warning; pulses: true }
            StatusPill { text: "Ready"; colour: Style.good }
            StatusPill { text: "Delivered"; colour: Style.delivered }
            StatusPill { text: "Filed to HubSpot"; colour: Style.accent }
        }
        Caption { text: "The first two pulse; the ring is drawn part-way through its growth." }
    }
}
