import QtQuick
import QtQuick.Layouts
import Kestrove.Design

// The working of one deal's pay: each part of the margin with its share, the margin, the rep's
// share and pay, and what was left on the table. It opens and closes on a spring, moving in from
// above as it fades in, and leaves the same way.
Item {
    id: panel

    required property var working
    property bool open: false
    // 0 closed … 1 open; the spring passes 1 a little on its way.
    property real shown: open ? 1 : 0
    Behavior on shown { Spring { id: showing; response: 0.22; damping: 0.85 } }
    readonly property bool moving: showing.running
    readonly property real fullHeight: workingColumn.implicitHeight + 20

    function fade(colour, amount) {
        return Qt.rgba(colour.r, colour.g, colour.b, colour.a * amount)
    }

    Layout.fillWidth: true
    objectName: "working"
    visible: shown > 0
    // 6 below the panel.
    implicitHeight: Math.max(0, (fullHeight + 6) * shown)
    clip: true

    Item {
        id: sliding
        width: parent.width
        height: panel.fullHeight
        y: -(1 - Math.min(1, panel.shown)) * height
        opacity: Math.max(0, Math.min(1, panel.shown))

        Rectangle {
            anchors.fill: parent
            radius: 10
            color: panel.fade(Style.quaternary, 0.22)
        }

        ColumnLayout {
            id: workingColumn
            x: 12
            y: 10
            width: parent.width - 24
            spacing: Style.smallSpacing

            Repeated {
                Layout.fillWidth: true
                visible: count > 0
                spacing: Style.smallSpacing
                model: panel.working.lines

                RowLayout {
                    id: workingLine
                    required property var modelData
                    objectName: "workingLine"
                    spacing: Style.spacing
                    StyledText {
                        Layout.preferredWidth: 104
                        Layout.maximumWidth: 104
                        text: workingLine.modelData.label
                        elide: Text.ElideRight
                        color: Style.primary
                        size: Style.body
                        font.weight: workingLine.modelData.largest ? Font.DemiBold : Font.Normal
                    }
                    Item {
                        id: workingTrack
                        Layout.fillWidth: true
                        implicitHeight: 9
                        Rectangle {
                            objectName: "workingBar"
                            height: parent.height
                            radius: height / 2
                            width: Math.max(3, workingTrack.width * workingLine.modelData.fraction)
                            color: panel.fade(Style.accent, 0.45)
                            gradient: workingLine.modelData.largest ? largestGradient : null
                            Gradient {
                                id: largestGradient
                                orientation: Gradient.Horizontal
                                GradientStop { position: 0; color: Style.good }
                                GradientStop { position: 1; color: Style.inHouse }
                            }
                        }
                    }
                    StyledText {
                        Layout.preferredWidth: 58
                        horizontalAlignment: Text.AlignRight
                        text: workingLine.modelData.amount
                        color: Style.primary
                        mono: true
                        size: Style.body
                        font.weight: Font.Medium
                    }
                }
            }

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 1
                color: panel.fade(Style.quaternary, 0.4)
            }

            RowLayout {
                Layout.fillWidth: true
                StyledText {
                    text: "Margin on this deal"
                    color: Style.primary
                    size: Style.body
                    font.weight: Font.Medium
                }
                Item { Layout.fillWidth: true }
                StyledText {
                    objectName: "workingMargin"
                    text: panel.working.margin
                    color: Style.primary
                    mono: true
                    size: Style.body
                    font.weight: Font.Medium
                }
            }

            RowLayout {
                Layout.fillWidth: true
                StyledText {
                    objectName: "shareLabel"
                    text: panel.working.shareLabel
                    color: Style.primary
                    size: Style.body
                    font.weight: Font.Medium
                }
                Item { Layout.fillWidth: true }
                StyledText {
                    text: panel.working.pay
                    color: Style.good
                    mono: true
                    size: Style.body
                    font.weight: Font.Medium
                }
            }

            Rectangle {
                visible: panel.working.missed.length > 0
                Layout.fillWidth: true
                implicitHeight: 1
                color: panel.fade(Style.quaternary, 0.4)
            }

            RowLayout {
                objectName: "leftOnTheTable"
                visible: panel.working.missed.length > 0
                Layout.fillWidth: true
                spacing: Style.smallSpacing
                Icon {
                    name: "arrow-up-right-circle"
                    size: 11
                    color: Style.warning
                }
                StyledText {
                    text: "Left on the table"
                    color: Style.primary
                    size: Style.body
                    font.weight: Font.Medium
                }
                Item { Layout.fillWidth: true }
                StyledText {
                    text: panel.working.leftOnTheTable
                    color: Style.warning
                    mono: true
                    size: Style.body
                    font.weight: Font.Medium
                }
            }

            FlowRow {
                visible: panel.working.missed.length > 0
                Layout.fillWidth: true
                spacing: 5
                Repeater {
                    model: panel.working.missed
                    Rectangle {
                        id: chip
                        required property var modelData
                        objectName: "missedChip"
                        implicitWidth: chipRow.implicitWidth + 14
                        implicitHeight: chipRow.implicitHeight + 6
                        radius: height / 2
                        color: panel.fade(Style.warning, 0.11)
                        Row {
                            id: chipRow
                            anchors.centerIn: parent
                            spacing: Style.tightSpacing
                            StyledText {
                                text: chip.modelData.product
                                color: Style.secondary
                                size: Style.caption
                                font.weight: Font.Medium
                            }
                            StyledText {
                                text: chip.modelData.amount
                                color: Style.warning
                                mono: true
                                size: Style.caption
                                font.weight: Font.Medium
                            }
                        }
                    }
                }
            }

            PlainButton {
                objectName: "openInHubSpot"
                visible: panel.working.link !== undefined
                Layout.topMargin: 2
                text: "Open in HubSpot"
                fontSize: 11
                weight: Font.Medium
                link: true
                onClicked: Links.open(panel.working.link)
                // The symbol after the text.
                LayoutMirroring.enabled: true
                LayoutMirroring.childrenInherit: true
                symbol: "open-in-browser"
                symbolSize: 10
            }
        }
    }
}
