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
            spacing: Style.tightSpacing

            StyledText {
                width: parent.width
                text: "No visits yet today"
                horizontalAlignment: Text.AlignHCenter
                color: Style.secondary
                size: Style.subheadline
                font.weight: Font.DemiBold
            }
            StyledText {
                width: parent.width
                text: "Everything you record lands on the deal by itself."
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: Style.secondary
                size: Style.body
            }
        }
    }
}
