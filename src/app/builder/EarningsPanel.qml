import QtQuick
import QtQuick.Layouts
import Kestrove.Design
import Kestrove.Builder

// What the quoted deal pays the rep at the share they pick: private, opened on request.
ColumnLayout {
    id: panel

    property BuilderModel builder
    readonly property var earnings: builder ? builder.earnings : ({})
    readonly property alias slider: slider

    spacing: 14

    Row {
        spacing: 7
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: "eye-slash"
            size: 11
            color: Style.secondary
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "Only you can see this"
            textFormat: Text.PlainText
            font.family: Style.fontFamily
            font.pixelSize: 12
            font.weight: Font.Medium
            color: Style.secondary
        }
    }

    ColumnLayout {
        spacing: 2
        RollingText {
            objectName: "pay"
            text: panel.earnings.pay ?? ""
            font.family: Style.fontFamily
            font.pixelSize: 40
            font.weight: Font.Bold
            color: Style.good
        }
        Text {
            text: "your pay on this deal"
            textFormat: Text.PlainText
            font.family: Style.fontFamily
            font.pixelSize: 12
            color: Style.secondary
        }
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 6

        RowLayout {
            Layout.fillWidth: true
            Text {
                text: "Your share"
                textFormat: Text.PlainText
                font.family: Style.fontFamily
                font.pixelSize: 12
                color: Style.primary
            }
            Item { Layout.fillWidth: true }
            Text {
                objectName: "share"
                text: panel.earnings.share ?? ""
                textFormat: Text.PlainText
                font.family: Style.fontFamily
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: Style.good
            }
        }

        ShareSlider {
            id: slider
            objectName: "slider"
            Layout.fillWidth: true
            value: panel.builder ? panel.builder.share : 0.1
            onMoved: panel.builder.share = value
        }

        RowLayout {
            Layout.fillWidth: true
            Text {
                text: panel.builder ? panel.builder.shareText(slider.from) : ""
                textFormat: Text.PlainText
                font.family: Style.fontFamily
                font.pixelSize: 10
                color: Style.secondary
            }
            Item { Layout.fillWidth: true }
            Text {
                text: panel.builder ? panel.builder.shareText(slider.to) : ""
                textFormat: Text.PlainText
                font.family: Style.fontFamily
                font.pixelSize: 10
                color: Style.secondary
            }
        }
    }

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: 1
        color: Style.quaternary
        opacity: 0.5
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 5

        RowLayout {
            Layout.fillWidth: true
            Text {
                text: "Margin on this deal"
                textFormat: Text.PlainText
                font.family: Style.fontFamily
                font.pixelSize: 12
                color: Style.secondary
            }
            Item { Layout.fillWidth: true }
            Text {
                objectName: "margin"
                text: panel.earnings.margin ?? ""
                textFormat: Text.PlainText
                font.family: Style.monoFamily
                font.pixelSize: 12
                font.weight: Font.Medium
                color: Style.primary
            }
        }

        RowLayout {
            objectName: "extrasRow"
            visible: (panel.earnings.extras ?? "").length > 0
            Layout.fillWidth: true
            Text {
                text: "of which extras"
                textFormat: Text.PlainText
                font.family: Style.fontFamily
                font.pixelSize: 12
                color: Style.secondary
            }
            Item { Layout.fillWidth: true }
            Text {
                objectName: "extras"
                text: panel.earnings.extras ?? ""
                textFormat: Text.PlainText
                font.family: Style.monoFamily
                font.pixelSize: 12
                font.weight: Font.Medium
                color: Style.good
            }
        }
    }

    Text {
        objectName: "footnote"
        Layout.fillWidth: true
        text: panel.earnings.footnote ?? ""
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.family: Style.fontFamily
        font.pixelSize: 11
        color: Style.secondary
    }
}
