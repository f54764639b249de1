import QtQuick
import QtQuick.Layouts
import Kestrove.Design

Frame {
    title: "Popover"

    Item {
        width: 420
        height: 250

        PlainButton {
            id: pay
            objectName: "popover-button"
            x: 180
            symbol: "seal-check"
            symbolSize: 16
            color: Style.good
            padding: 5
        }

        Popover {
            anchor: pay
            shown: true
            width: 300

            ColumnLayout {
                objectName: "popover-content"
                spacing: 14
                width: 264
                Text {
                    text: "What this deal pays you"
                    font.family: Style.fontFamily
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                    color: Style.primary
                }
                Text {
                    Layout.fillWidth: true
                    text: "Your share of the margin, before the month's targets."
                    wrapMode: Text.WordWrap
                    font.family: Style.fontFamily
                    font.pixelSize: 12
                    color: Style.secondary
                }
                SegmentedPicker {
                    Layout.fillWidth: true
                    choices: ["10 %", "15 %", "20 %"]
                    value: "10 %"
                }
            }
        }
    }
}
