import QtQuick
import QtQuick.Layouts
import Kestrove.Design

// One deal of the month: its place, the car, the customer, its tags and the rep's pay on it.
Item {
    id: dealRow

    required property var deal
    // Whether the deal's working shows under the row.
    property bool isOpen: false

    signal tapped()

    function fade(colour, amount) {
        return Qt.rgba(colour.r, colour.g, colour.b, colour.a * amount)
    }

    Layout.fillWidth: true
    objectName: "dealRow"
    implicitHeight: rowLine.implicitHeight + 18

    TapHandler {
        onTapped: dealRow.tapped()
    }
    // Reached with Tab and opened with Space, as the tap does.
    activeFocusOnTab: true
    Keys.onSpacePressed: dealRow.tapped()
    Accessible.role: Accessible.Button
    Accessible.name: [dealRow.deal.customer, dealRow.deal.car, dealRow.deal.pay].filter((part) => part).join(", ")
    Accessible.checkable: true
    Accessible.checked: dealRow.isOpen
    Accessible.onPressAction: dealRow.tapped()

    FocusRing {
        shown: dealRow.activeFocus
        cornerRadius: 6
    }

    RowLayout {
        id: rowLine
        y: 9
        width: parent.width
        spacing: 11

        Item {
            implicitWidth: 24
            implicitHeight: 22
            Rectangle {
                anchors.centerIn: parent
                width: 22
                height: 22
                radius: 11
                color: dealRow.deal.medal !== undefined ? dealRow.fade(dealRow.deal.medal, 0.18) : "transparent"
            }
            StyledText {
                objectName: "place"
                anchors.centerIn: parent
                text: dealRow.deal.place
                color: dealRow.deal.medal !== undefined ? dealRow.deal.medal : Style.secondary
                size: Style.footnote
                font.weight: dealRow.deal.bold ? Font.Bold : Font.Normal
            }
        }

        CarThumbnail {
            url: dealRow.deal.imageURL !== undefined ? Links.web(dealRow.deal.imageURL.toString()) : ""
            size: 54
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 3
            StyledText {
                objectName: "customer"
                Layout.fillWidth: true
                text: dealRow.deal.customer
                decorative: true
                elide: Text.ElideRight
                color: Style.primary
                size: Style.subheadline
            }
            StyledText {
                visible: dealRow.deal.car !== undefined
                Layout.fillWidth: true
                text: dealRow.deal.car !== undefined ? dealRow.deal.car : ""
                decorative: true
                elide: Text.ElideRight
                color: Style.secondary
                size: Style.footnote
            }
            Row {
                spacing: 5
                FinanceMark {
                    visible: dealRow.deal.financed
                    anchors.verticalCenter: parent.verticalCenter
                    compact: true
                    tint: Style.inHouse
                }
                Repeater {
                    model: dealRow.deal.tags
                    Rectangle {
                        required property string modelData
                        objectName: "tag"
                        anchors.verticalCenter: parent.verticalCenter
                        implicitWidth: tagText.implicitWidth + 10
                        implicitHeight: tagText.implicitHeight + 4
                        radius: height / 2
                        color: dealRow.fade(Style.good, 0.13)
                        StyledText {
                            id: tagText
                            anchors.centerIn: parent
                            text: modelData
                            color: Style.good
                            size: Style.micro
                            font.weight: Font.Medium
                        }
                    }
                }
                StyledText {
                    objectName: "more"
                    visible: dealRow.deal.more.length > 0
                    anchors.verticalCenter: parent.verticalCenter
                    text: dealRow.deal.more
                    color: Style.secondary
                    size: Style.micro
                }
            }
        }

        ColumnLayout {
            spacing: -1
            StyledText {
                objectName: "dealPay"
                decorative: true
                Layout.alignment: Qt.AlignRight
                text: dealRow.deal.pay
                color: Style.good
                size: 19
                font.weight: Font.Bold
            }
            StyledText {
                Layout.alignment: Qt.AlignRight
                text: "YOUR PAY"
                color: Style.secondary
                size: 8
                font.weight: Font.DemiBold
                font.letterSpacing: 0.8
            }
        }

        Icon {
            objectName: "chevron"
            name: dealRow.isOpen ? "chevron-up" : "chevron-down"
            size: 10
            color: Style.secondary
        }
    }
}
