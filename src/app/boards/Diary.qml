import QtQuick
import QtQuick.Controls as C
import QtQuick.Layouts
import Kestrove.Controller
import Kestrove.Design
import Kestrove.Boards

// The day's booked test drives at the board's site, each with the rep it is given to.
ColumnLayout {
    id: diary

    required property ManagerModel board

    spacing: Style.largeSpacing

    RowLayout {
        Layout.fillWidth: true
        spacing: Style.spacing
        StyledText {
            text: "Drives booked"
            size: Style.headline
            font.weight: Font.DemiBold
            color: Style.primary
        }
        Item { Layout.fillWidth: true }
        Spinner {
            objectName: "floorSpinner"
            visible: diary.board.floorLoading
            size: 16
        }
        StyledText {
            objectName: "badge"
            visible: diary.board.badge.text !== undefined
            text: diary.board.badge.text || ""
            size: Style.footnote
            font.weight: Font.Medium
            color: diary.board.badge.colour ? Style[diary.board.badge.colour] : Style.secondary
        }
    }

    StyledText {
        objectName: "diaryText"
        visible: diary.board.diaryText !== ""
        Layout.fillWidth: true
        Layout.topMargin: 8
        Layout.bottomMargin: 8
        wrapMode: Text.WordWrap
        text: diary.board.diaryText
        size: 12.5
        color: Style.secondary
    }

    Repeated {
        Layout.fillWidth: true
        spacing: 0
        model: diary.board.drives
        ColumnLayout {
            id: drive
            required property var modelData
            spacing: 0

            RowLayout {
                objectName: "drive"
                Layout.fillWidth: true
                Layout.topMargin: 7
                Layout.bottomMargin: 7
                spacing: 11
                StyledText {
                    Layout.preferredWidth: 62
                    text: drive.modelData.slot
                    size: 11.5
                    font.weight: Font.DemiBold
                    color: Style.primary
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 7
                    maximumLineCount: 1
                }
                CarThumbnail {
                    size: 48
                    url: drive.modelData.image
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: Style.hairSpacing
                    RowLayout {
                        spacing: Style.smallSpacing
                        StyledText {
                            text: drive.modelData.customer
                            size: Style.callout
                            color: Style.primary
                        }
                        Pill {
                            objectName: "arrivedPill"
                            visible: drive.modelData.arrived
                            text: "in"
                            colour: Style.good
                            fontSize: 9
                            weight: Font.Bold
                            fill: 0.15
                            horizontalPadding: 5
                            verticalPadding: 1.5
                        }
                    }
                    StyledText {
                        visible: drive.modelData.vehicle !== ""
                        Layout.fillWidth: true
                        text: drive.modelData.vehicle
                        elide: Text.ElideRight
                        size: 10.5
                        color: Style.secondary
                    }
                }
                // As wide as the owner's menu it stands in for.
                Spinner {
                    objectName: "assignSpinner"
                    visible: diary.board.assigning === drive.modelData.id
                    size: 18
                    Layout.preferredWidth: 120
                }
                MenuButton {
                    id: owner
                    objectName: "assign"
                    visible: diary.board.assigning !== drive.modelData.id
                    readonly property color tint: Style[drive.modelData.ownerColour]
                    symbol: drive.modelData.ownerSymbol
                    symbolSize: 10
                    text: drive.modelData.owner
                    Accessible.name: drive.modelData.ownerName
                    fontSize: 11.5
                    weight: Font.Medium
                    color: tint
                    leftPadding: 9
                    rightPadding: 9
                    topPadding: 5
                    bottomPadding: 5
                    background: Rectangle {
                        radius: height / 2
                        color: Qt.rgba(owner.tint.r, owner.tint.g, owner.tint.b, 0.12)
                    }
                    Instantiator {
                        model: diary.board.salesPeople
                        delegate: C.Action {
                            required property var modelData
                            text: modelData.name
                            onTriggered: diary.board.assign(drive.modelData.id, modelData.id)
                        }
                        onObjectAdded: (index, action) => owner.menu.insertAction(index, action)
                        onObjectRemoved: (index, action) => owner.menu.removeAction(action)
                    }
                }
            }

            Rectangle {
                objectName: "divider"
                visible: drive.modelData.divider
                Layout.fillWidth: true
                Layout.preferredHeight: 1
                color: Style.quaternary
                opacity: 0.3
            }
        }
    }
}
