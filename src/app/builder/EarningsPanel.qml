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

    spacing: Style.largeSpacing

    Row {
        spacing: 7
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: "eye-slash"
            size: 11
            color: Style.secondary
        }
        StyledText {
            anchors.verticalCenter: parent.verticalCenter
            text: "Only you can see this"
            size: Style.body
            font.weight: Font.Medium
            color: Style.secondary
        }
    }

    ColumnLayout {
        spacing: Style.hairSpacing
        RollingText {
            objectName: "pay"
            text: panel.earnings.pay ?? ""
            size: 40
            font.weight: Font.Bold
            color: Style.good
        }
        StyledText {
            text: "your pay on this deal"
            size: Style.body
            color: Style.secondary
        }
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: Style.smallSpacing

        RowLayout {
            Layout.fillWidth: true
            StyledText {
                text: "Your share"
                size: Style.body
                color: Style.primary
            }
            Item { Layout.fillWidth: true }
            StyledText {
                objectName: "share"
                text: panel.earnings.share ?? ""
                size: Style.callout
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
            StyledText {
                text: panel.builder ? panel.builder.shareText(slider.from) : ""
                size: Style.caption
                color: Style.secondary
            }
            Item { Layout.fillWidth: true }
            StyledText {
                text: panel.builder ? panel.builder.shareText(slider.to) : ""
                size: Style.caption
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
            StyledText {
                text: "Margin on this deal"
                size: Style.body
                color: Style.secondary
            }
            Item { Layout.fillWidth: true }
            StyledText {
                objectName: "margin"
                text: panel.earnings.margin ?? ""
                mono: true
                size: Style.body
                font.weight: Font.Medium
                color: Style.primary
            }
        }

        RowLayout {
            objectName: "extrasRow"
            visible: (panel.earnings.extras ?? "").length > 0
            Layout.fillWidth: true
            StyledText {
                text: "of which extras"
                size: Style.body
                color: Style.secondary
            }
            Item { Layout.fillWidth: true }
            StyledText {
                objectName: "extras"
                text: panel.earnings.extras ?? ""
                mono: true
                size: Style.body
                font.weight: Font.Medium
                color: Style.good
            }
        }
    }

    StyledText {
        objectName: "footnote"
        Layout.fillWidth: true
        text: panel.earnings.footnote ?? ""
        wrapMode: Text.Wrap
        size: Style.footnote
        color: Style.secondary
    }
}
