import QtQuick
import QtQuick.Layouts
import Kestrove.Controller
import Kestrove.Design
import Kestrove.Boards

// The national board: the country's cars, value-added margin and finance this month.
ColumnLayout {
    id: view

    required property SessionViewModel session
    readonly property ExecutiveModel board: board

    spacing: Style.largeSpacing
    // The bars spring to their lengths once, when the first load returns; later boards redraw at once.
    property bool springing: true

    ExecutiveModel {
        id: board
        session: view.session
        onAppearedChanged: settle.restart()
    }
    Timer {
        id: settle
        interval: 900
        onTriggered: view.springing = false
    }

    Component.onCompleted: board.shown()

    Repeated {
        objectName: "headline"
        Layout.fillWidth: true
        spacing: 12
        horizontal: true
        fill: true
        equalHeights: true
        model: board.tiles
        BoardTile {
            required property var modelData
            objectName: "tile"
            value: modelData.value
            label: modelData.label
            colour: Style[modelData.colour]
            valueSize: 24
            labelSize: 10
            smallest: 0.5
        }
    }

    Card {
        objectName: "byDay"
        visible: board.bars.length > 0
        RowLayout {
            Layout.fillWidth: true
            StyledText {
                text: "VAS margin by day"
                size: Style.headline
                font.weight: Font.DemiBold
                color: Style.primary
            }
            Item { Layout.fillWidth: true }
            StyledText {
                objectName: "bestDay"
                visible: board.bestDay !== ""
                text: board.bestDay
                size: Style.footnote
                font.weight: Font.Medium
                color: Style.good
            }
        }
        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: 148
            Repeated {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                spacing: Style.tightSpacing
                horizontal: true
                fill: true
                alignment: Qt.AlignBottom
                model: board.bars
                ColumnLayout {
                    required property var modelData
                    spacing: Style.tightSpacing
                    StyledText {
                        Layout.alignment: Qt.AlignHCenter
                        opacity: modelData.carsShown ? 1 : 0
                        text: modelData.cars
                        size: 8.5
                        color: Style.secondary
                    }
                    Rectangle {
                        objectName: "bar"
                        readonly property bool peak: modelData.peak
                        Layout.fillWidth: true
                        Layout.preferredHeight: board.appeared ? modelData.height : board.least
                        radius: 3
                        Behavior on Layout.preferredHeight {
                            enabled: view.springing
                            SpringAnimation { spring: 4; damping: 0.35; epsilon: 0.25 }
                        }
                        gradient: Gradient {
                            GradientStop {
                                position: 0
                                color: modelData.peak ? Style.good
                                    : Qt.rgba(Style.accent.r, Style.accent.g, Style.accent.b, 0.8)
                            }
                            GradientStop {
                                position: 1
                                color: modelData.peak ? Style.inHouse
                                    : Qt.rgba(Style.accent.r, Style.accent.g, Style.accent.b, 0.4)
                            }
                        }
                    }
                    StyledText {
                        Layout.alignment: Qt.AlignHCenter
                        text: modelData.day
                        size: 8.5
                        color: Style.secondary
                    }
                }
            }
        }
        StyledText {
            text: "Bar is value-added margin. The figure above it is cars sold that day."
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
            size: 10.5
            color: Style.secondary
        }
    }

    Card {
        objectName: "byState"
        visible: board.sites.length > 0
        StyledText {
            Layout.fillWidth: true
            text: "By state"
            size: Style.headline
            font.weight: Font.DemiBold
            color: Style.primary
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: Style.spacing
            StateRow {
                header: true
                cells: ["", "cars", "VAS margin", "per car", "finance", "bare"]
            }
            Repeated {
                Layout.fillWidth: true
                visible: count > 0
                spacing: Style.spacing
                model: board.sites
                StateRow {
                    required property var modelData
                    objectName: "siteRow"
                    cells: [modelData.state, modelData.cars, modelData.vas, modelData.perCar, modelData.finance,
                        modelData.bare]
                    bareColour: Style[modelData.bareColour]
                }
            }
        }
    }

    Card {
        objectName: "products"
        visible: board.products.length > 0
        RowLayout {
            Layout.fillWidth: true
            StyledText {
                text: "What the country sold"
                size: Style.headline
                font.weight: Font.DemiBold
                color: Style.primary
            }
            Item { Layout.fillWidth: true }
            StyledText {
                text: board.attachedTo
                size: Style.footnote
                font.weight: Font.Medium
                color: Style.secondary
            }
        }
        Repeated {
            Layout.fillWidth: true
            spacing: Style.spacing
            model: board.products
            RowLayout {
                required property var modelData
                objectName: "product"
                spacing: Style.mediumSpacing
                StyledText {
                    Layout.preferredWidth: 118
                    text: modelData.product
                    elide: Text.ElideRight
                    size: 12.5
                    color: Style.primary
                }
                Item {
                    id: area
                    Layout.fillWidth: true
                    Layout.preferredHeight: 11
                    Rectangle {
                        height: parent.height
                        width: board.appeared ? Math.max(board.least, modelData.share * area.width) : board.least
                        radius: height / 2
                        Behavior on width {
                            enabled: view.springing
                            SpringAnimation { spring: 4; damping: 0.35; epsilon: 0.25 }
                        }
                        color: Qt.rgba(Style.accent.r, Style.accent.g, Style.accent.b, 0.5)
                        gradient: modelData.top ? topGradient : null
                        Gradient {
                            id: topGradient
                            orientation: Gradient.Horizontal
                            GradientStop { position: 0; color: Style.good }
                            GradientStop { position: 1; color: Style.inHouse }
                        }
                    }
                }
                StyledText {
                    Layout.preferredWidth: 42
                    horizontalAlignment: Text.AlignRight
                    text: modelData.attach
                    mono: true
                    size: Style.footnote
                    font.weight: Font.Medium
                    color: Style.secondary
                }
                StyledText {
                    Layout.preferredWidth: 70
                    horizontalAlignment: Text.AlignRight
                    text: modelData.margin
                    mono: true
                    size: Style.body
                    font.weight: Font.Medium
                    color: Style.good
                }
            }
        }
    }
}
