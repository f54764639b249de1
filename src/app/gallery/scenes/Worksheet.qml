import QtQuick
import QtQuick.Layouts
import Kestrove.Design

Frame {
    title: "Worksheet rows and money fields"

    Card {
        width: 460
        Text {
            text: "Worksheet"
            font.family: Style.fontFamily
            font.pixelSize: 15
            font.weight: Font.DemiBold
            color: Style.primary
        }
        WorksheetLines {
            id: lines
            Component.onCompleted: {
                append("Tint", 1500, false)
                append("Floor mats", 0, false)
                append("GAP cover", 1299, false)
                append("Trade-in", 8000, true)
                append("Deposit", 500.5, true)
            }
        }
        WorksheetRows {
            spacing: 14
            lines: lines
            labelWidth: 110
        }
    }
}
