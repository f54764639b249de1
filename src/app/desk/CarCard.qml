import QtQuick
import QtQuick.Layouts
import Kestrove.Design
import Kestrove.Controller
import Kestrove.Desk

// The deal in hand: the car's photo, whose deal it is, which car and where it stands, the
// reference and stage, how it is paid for and what value-added products were sold or not. Its only
// actions are two links, each opened through Links.
Item {
    id: card

    property SessionViewModel session
    // The deal (a DealRecord), or undefined.
    property var deal

    implicitWidth: 400
    implicitHeight: frame.implicitHeight

    CarCardModel {
        id: rules
        deal: card.deal
    }

    Card {
        id: frame
        width: card.width

        RowLayout {
            Layout.fillWidth: true
            spacing: 15

            CarThumbnail {
                objectName: "photo"
                url: rules.photo
                size: 76
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 5

                StyledText {
                    objectName: "title"
                    Layout.fillWidth: true
                    text: rules.title
                    elide: Text.ElideRight
                    color: Style.primary
                    size: 16
                    font.weight: Font.DemiBold
                }

                StyledText {
                    objectName: "car"
                    visible: rules.car !== undefined
                    Layout.fillWidth: true
                    text: rules.car ?? ""
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: Style.secondary
                    size: Style.callout
                }

                Row {
                    objectName: "site"
                    visible: rules.site !== undefined
                    spacing: 5

                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "map-pin"
                        size: 10
                        color: Style.secondary
                    }
                    StyledText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: rules.site ?? ""
                        color: Style.secondary
                        size: Style.body
                    }
                    PlainButton {
                        objectName: "lotGrid"
                        Accessible.name: "Open the lot grid"
                        visible: rules.lotGrid.toString().length > 0
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: "grid"
                        fontSize: 10
                        link: true
                        help: "Open the lot grid"
                        onClicked: Links.open(rules.lotGrid)
                    }
                }

                Row {
                    spacing: 7

                    Rectangle {
                        objectName: "reference"
                        anchors.verticalCenter: parent.verticalCenter
                        width: referenceText.implicitWidth + 14
                        height: referenceText.implicitHeight + 6
                        radius: 5
                        antialiasing: true
                        color: Qt.rgba(Style.accent.r, Style.accent.g, Style.accent.b, 0.11)

                        StyledText {
                            id: referenceText
                            anchors.centerIn: parent
                            text: rules.reference
                            color: Style.accent
                            mono: true
                            size: Style.footnote
                            font.weight: Font.Medium
                        }
                    }
                    StyledText {
                        objectName: "stage"
                        visible: rules.stage !== undefined
                        anchors.verticalCenter: parent.verticalCenter
                        text: rules.stage ?? ""
                        color: Style.secondary
                        size: Style.footnote
                    }
                }
            }

            Rectangle {
                objectName: "financeChip"
                visible: rules.financeChip
                Layout.alignment: Qt.AlignVCenter
                implicitWidth: financeRow.implicitWidth + 18
                implicitHeight: financeRow.implicitHeight + 10
                radius: height / 2
                antialiasing: true
                color: Qt.rgba(Style.delivered.r, Style.delivered.g, Style.delivered.b, 0.12)

                Row {
                    id: financeRow
                    anchors.centerIn: parent
                    spacing: 5

                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "card"
                        size: 10
                        color: Style.delivered
                    }
                    StyledText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Finance"
                        color: Style.delivered
                        size: Style.footnote
                        font.weight: Font.Medium
                    }
                }
            }

            PlainButton {
                id: listing
                objectName: "listing"
                visible: rules.listing.toString().length > 0
                Layout.alignment: Qt.AlignVCenter
                text: "Listing"
                symbol: "browser"
                fontSize: 11.5
                symbolSize: 11
                weight: Font.Medium
                link: true
                help: "Open this car on the website"
                leftPadding: 11
                rightPadding: 11
                topPadding: 7
                bottomPadding: 7
                background: Rectangle {
                    radius: height / 2
                    antialiasing: true
                    color: Qt.rgba(Style.accent.r, Style.accent.g, Style.accent.b, 0.09)
                }
                onClicked: Links.open(rules.listing)
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Style.quaternary
            opacity: 0.4
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 7

            RowLayout {
                Layout.fillWidth: true
                spacing: Style.smallSpacing

                StyledText {
                    text: "VAS"
                    color: Style.secondary
                    size: Style.footnote
                    font.weight: Font.Medium
                }
                Rectangle {
                    objectName: "bundle"
                    visible: rules.bundle !== undefined
                    Layout.maximumWidth: Math.max(40, frame.width - 200)
                    implicitWidth: bundleText.implicitWidth + 12
                    implicitHeight: bundleText.implicitHeight + 4
                    radius: height / 2
                    antialiasing: true
                    color: Qt.rgba(Style.accent.r, Style.accent.g, Style.accent.b, 0.12)

                    StyledText {
                        id: bundleText
                        anchors.centerIn: parent
                        width: Math.min(implicitWidth, parent.width - 12)
                        text: rules.bundle ?? ""
                        elide: Text.ElideRight
                        color: Style.accent
                        size: Style.caption
                        font.weight: Font.Medium
                    }
                }
                Item { Layout.fillWidth: true }
                StyledText {
                    objectName: "sold"
                    visible: rules.sold !== undefined
                    text: rules.sold ?? ""
                    color: Style.good
                    size: Style.footnote
                    font.weight: Font.Medium
                }
            }

            FinanceMark {
                objectName: "financeMark"
                visible: rules.financeLine === "mark"
                compact: false
                detail: rules.financeLine === "mark" ? rules.financeText : ""
                tint: Style.inHouse
            }

            Row {
                objectName: "paymentSummary"
                visible: rules.financeLine === "summary"
                Layout.fillWidth: true
                spacing: 5

                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "banknote"
                    size: 10
                    color: Style.secondary
                }
                StyledText {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 15
                    text: rules.financeLine === "summary" ? rules.financeText : ""
                    elide: Text.ElideRight
                    color: Style.secondary
                    size: Style.footnote
                }
            }

            StyledText {
                objectName: "notSold"
                visible: rules.notSold !== undefined
                Layout.fillWidth: true
                text: rules.notSold ?? ""
                wrapMode: Text.Wrap
                color: Style.secondary
                size: Style.footnote
            }
        }
    }
}
