import QtQuick
import QtQuick.Layouts
import Kestrove.Design

Frame {
    title: "Cards"

    Row {
        spacing: 24

        Card {
            width: 320
            Text {
                text: "Today"
                font.family: Style.fontFamily
                font.pixelSize: 17
                font.weight: Font.DemiBold
                color: Style.primary
            }
            Text {
                Layout.fillWidth: true
                text: "4 bookings · 2 on the floor · 3 follow-ups worth a call"
                wrapMode: Text.WordWrap
                textFormat: Text.PlainText
                font.family: Style.fontFamily
                font.pixelSize: 13
                color: Style.secondary
            }
            StatusPill { text: "Ready"; colour: Style.good }
        }

        Card {
            width: 320
            tint: Style.good
            Text {
                text: "Filed on D-10482"
                font.family: Style.fontFamily
                font.pixelSize: 17
                font.weight: Font.DemiBold
                color: Style.primary
            }
            Text {
                Layout.fillWidth: true
                text: "Note, transcript and audio are on the deal."
                wrapMode: Text.WordWrap
                textFormat: Text.PlainText
                font.family: Style.fontFamily
                font.pixelSize: 13
                color: Style.secondary
            }
            FinanceMark { compact: true }
        }
    }
}
