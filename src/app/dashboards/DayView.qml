import QtQuick
import QtQuick.Layouts
import QtQuick.Controls as C
import Kestrove.Design
import Kestrove.Controller
import Kestrove.Dashboards

// The rep's bookings of one day, a card each, paged a day at a time or back to today; "Record"
// starts the booked customer at the desk.
Item {
    id: view

    property SessionViewModel session
    // The day shown (any moment of it); the present at first.
    property alias day: rules.day
    readonly property DayModel model: rules

    implicitWidth: 620
    implicitHeight: 600

    DayModel {
        id: rules
        session: view.session
        shown: view.visible
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 16 + 22
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        C.ScrollBar.vertical: C.ScrollBar { policy: C.ScrollBar.AsNeeded }

        ColumnLayout {
            id: column
            y: 16
            width: Math.min(640, scroller.width - 60)
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: Style.largeSpacing

            RowLayout {
                objectName: "dayHeader"
                Layout.fillWidth: true
                spacing: Style.mediumSpacing

                ColumnLayout {
                    spacing: Style.hairSpacing
                    StyledText {
                        objectName: "title"
                        text: rules.title
                        color: Style.primary
                        size: Style.pageTitle
                        font.weight: Font.DemiBold
                    }
                    StyledText {
                        objectName: "dateLine"
                        text: rules.dateLine
                        color: Style.secondary
                        size: Style.body
                    }
                }

                Item { Layout.fillWidth: true }

                Spinner {
                    objectName: "spinner"
                    visible: rules.loading
                    size: 18
                }

                Row {
                    spacing: Style.tightSpacing
                    PlainButton {
                        objectName: "previous"
                        Accessible.name: "Previous day"
                        anchors.verticalCenter: parent.verticalCenter
                        padding: 6
                        contentItem: Icon {
                            name: "chevron-right"
                            rotation: 180
                            size: 11
                            color: Style.secondary
                        }
                        onClicked: rules.step(-1)
                    }
                    PlainButton {
                        objectName: "today"
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Today"
                        fontSize: 12
                        weight: Font.Medium
                        color: Style.accent
                        leftPadding: 9
                        rightPadding: 9
                        topPadding: 5
                        bottomPadding: 5
                        background: Rectangle {
                            radius: height / 2
                            color: Qt.rgba(Style.accent.r, Style.accent.g, Style.accent.b, 0.10)
                        }
                        onClicked: rules.today()
                    }
                    PlainButton {
                        objectName: "next"
                        Accessible.name: "Next day"
                        anchors.verticalCenter: parent.verticalCenter
                        padding: 6
                        contentItem: Icon {
                            name: "chevron-right"
                            size: 11
                            color: Style.secondary
                        }
                        onClicked: rules.step(1)
                    }
                }

                StyledText {
                    objectName: "arrived"
                    visible: text.length > 0
                    text: rules.arrivedCount
                    color: rules.allArrived ? Style.good : Style.secondary
                    mono: true
                    size: Style.body
                    font.weight: Font.Medium
                }
            }

            Card {
                objectName: "emptyCard"
                visible: rules.empty
                Layout.fillWidth: true

                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.topMargin: 6
                    Layout.bottomMargin: 6
                    spacing: Style.spacing
                    Icon {
                        Layout.alignment: Qt.AlignHCenter
                        name: "calendar"
                        size: 24
                        color: Style.secondary
                    }
                    StyledText {
                        objectName: "emptyText"
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        text: rules.emptyText
                        wrapMode: Text.Wrap
                        color: Style.secondary
                        size: Style.callout
                    }
                }
            }

            Repeated {
                Layout.fillWidth: true
                visible: count > 0
                spacing: Style.largeSpacing
                model: rules.rows

                Card {
                    id: card
                    required property var modelData
                    objectName: "booking"
                    tint: modelData.arrived ? Style.good : undefined

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 12

                        ColumnLayout {
                            Layout.preferredWidth: 66
                            Layout.maximumWidth: 66
                            spacing: Style.hairSpacing
                            StyledText {
                                objectName: "slot"
                                Layout.fillWidth: true
                                horizontalAlignment: Text.AlignHCenter
                                text: card.modelData.slot
                                fontSizeMode: Text.HorizontalFit
                                minimumPixelSize: 7
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                color: Style.primary
                                size: Style.body
                                font.weight: Font.DemiBold
                            }
                            Icon {
                                objectName: "status"
                                Layout.alignment: Qt.AlignHCenter
                                name: card.modelData.arrived ? "checkmark-circle" : "clock"
                                size: 11
                                color: card.modelData.arrived ? Style.good : Style.secondary
                            }
                        }

                        CarThumbnail {
                            url: card.modelData.image
                            size: 62
                        }

                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 3
                            StyledText {
                                objectName: "name"
                                Layout.fillWidth: true
                                text: card.modelData.name
                                elide: Text.ElideRight
                                color: Style.primary
                                size: Style.subheadline
                                font.weight: Font.DemiBold
                            }
                            StyledText {
                                objectName: "description"
                                Layout.fillWidth: true
                                visible: card.modelData.description !== undefined
                                text: card.modelData.description ?? ""
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                color: Style.secondary
                                size: 11.5
                            }
                            RowLayout {
                                spacing: Style.smallSpacing
                                StyledText {
                                    text: card.modelData.reference
                                    color: Style.secondary
                                    mono: true
                                    size: 10.5
                                    font.weight: Font.Medium
                                }
                                StyledText {
                                    objectName: "sold"
                                    Layout.fillWidth: true
                                    visible: card.modelData.sold.length > 0
                                    text: card.modelData.sold
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                    color: Style.good
                                    size: 9.5
                                }
                            }
                        }

                        Item { Layout.minimumWidth: 4 }

                        PlainButton {
                            objectName: "record"
                            enabled: rules.canStart
                            symbol: "mic"
                            symbolSize: 10
                            text: "Record"
                            Accessible.name: "Record " + card.modelData.name
                            fontSize: 11.5
                            weight: Font.Medium
                            color: "white"
                            leftPadding: 10
                            rightPadding: 10
                            topPadding: 7
                            bottomPadding: 7
                            background: Rectangle {
                                radius: height / 2
                                color: Style.accent
                            }
                            onClicked: rules.start(card.modelData.deal)
                        }
                    }
                }
            }
        }
    }

    // The keyboard's place stays in view, and the page keys scroll.
    ScrollFollow {
        flickable: scroller
    }
}
