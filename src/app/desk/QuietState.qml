import QtQuick
import Kestrove.Design

// What the record page shows before there is anything to report.
Item {
    id: quiet

    implicitWidth: 300
    implicitHeight: column.implicitHeight + 68

    Column {
        id: column
        y: 34
        width: quiet.width
        spacing: 12

        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "tray"
            size: 26
            color: Style.quaternary
        }

        Column {
            width: parent.width
            spacing: 4

            Text {
                width: parent.width
                text: "No visits yet today"
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                color: Style.secondary
                font.family: Style.fontFamily
                font.pixelSize: 14
                font.weight: Font.DemiBold
            }
            Text {
                width: parent.width
                text: "Everything you record lands on the deal by itself."
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: Style.secondary
                font.family: Style.fontFamily
                font.pixelSize: 12
            }
        }
    }
}
