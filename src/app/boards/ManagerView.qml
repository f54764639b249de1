import QtQuick
import QtQuick.Controls as C
import QtQuick.Layouts
import Kestrove.Controller
import Kestrove.Design
import Kestrove.Boards

// The manager board: one showroom's value-added figures and test-drive diary for one period, or
// the national board. It loads when shown and at every change of site or period.
C.ScrollView {
    id: view

    required property SessionViewModel session
    // The site and period it opens on.
    property string site: "QLD"
    property string period: "Today"

    readonly property ManagerModel board: board

    contentWidth: availableWidth
    // 20 above the column, 16 below.
    contentHeight: column.implicitHeight + 36
    C.ScrollBar.vertical.policy: C.ScrollBar.AsNeeded

    ManagerModel {
        id: board
        session: view.session
        site: view.site
        period: view.period
    }

    Component.onCompleted: board.shown()

    // The keyboard's place stays in view, and the page keys scroll.
    ScrollFollow {
        flickable: view.contentItem
    }

    ColumnLayout {
        id: column
        width: Math.min(view.availableWidth - 60, board.columnWidth)
        x: (view.availableWidth - width) / 2
        y: 20
        spacing: Style.sectionSpacing

        // The header: title and subtitle, the period and site pickers, the spinner.
        RowLayout {
            Layout.fillWidth: true
            spacing: 12

            ColumnLayout {
                spacing: Style.hairSpacing
                StyledText {
                    objectName: "title"
                    text: board.title
                    size: Style.pageTitle
                    font.weight: Font.DemiBold
                    color: Style.primary
                }
                StyledText {
                    objectName: "subtitle"
                    text: board.subtitle
                    size: Style.body
                    color: Style.secondary
                }
            }
            Item { Layout.fillWidth: true }
            SegmentedPicker {
                objectName: "periodPicker"
                title: "Period"
                visible: board.content !== "national"
                Layout.preferredWidth: 250
                fontSize: 10
                choices: board.periods
                value: board.period
                onPicked: (value) => board.period = value
            }
            SegmentedPicker {
                objectName: "sitePicker"
                title: "Site"
                Layout.preferredWidth: 215
                fontSize: 10
                choices: board.sites
                value: board.site
                onPicked: (value) => board.site = value
            }
            Spinner {
                objectName: "vasSpinner"
                visible: board.vasLoading
                size: 18
            }
        }

        // The live site.
        ColumnLayout {
            objectName: "live"
            visible: board.content === "live"
            Layout.fillWidth: true
            spacing: Style.sectionSpacing

            // The headline tiles: two rows sharing their width.
            Repeated {
                Layout.fillWidth: true
                spacing: 12
                // By position, so a tile stays and its figure rolls to a new value.
                model: board.tiles.length
                Repeated {
                    id: tileRow
                    required property int index
                    readonly property var tiles: board.tiles[index] ?? []
                    spacing: 12
                    horizontal: true
                    fill: true
                    equalHeights: true
                    model: tileRow.tiles.length
                    BoardTile {
                        required property int index
                        readonly property var modelData: tileRow.tiles[index] ?? ({})
                        objectName: "tile-" + (modelData.label ?? "")
                        value: modelData.value ?? ""
                        label: modelData.label ?? ""
                        colour: Style[modelData.colour ?? "primary"]
                        rolls: true
                        valueSize: 26
                        labelSize: 11
                    }
                }
            }

            // What went on the cars.
            Card {
                objectName: "products"
                RowLayout {
                    Layout.fillWidth: true
                    StyledText {
                        text: "What went on the cars"
                        size: Style.subheadline
                        font.weight: Font.DemiBold
                        color: Style.primary
                    }
                    Item { Layout.fillWidth: true }
                    StyledText {
                        text: "attachment"
                        size: 10.5
                        font.weight: Font.Medium
                        color: Style.secondary
                    }
                }
                Repeated {
                    Layout.fillWidth: true
                    spacing: 7
                    visible: board.products.length > 0
                    model: board.products
                    RowLayout {
                        required property var modelData
                        spacing: Style.mediumSpacing
                        StyledText {
                            Layout.preferredWidth: 118
                            text: modelData.product
                            elide: Text.ElideRight
                            size: 12.5
                            color: Style[modelData.nameColour]
                        }
                        Item {
                            id: track
                            Layout.fillWidth: true
                            Layout.preferredHeight: 8
                            Rectangle {
                                anchors.fill: parent
                                radius: height / 2
                                color: Style.quaternary
                                opacity: 0.4
                            }
                            Rectangle {
                                height: parent.height
                                width: parent.width * modelData.fill
                                radius: height / 2
                                color: modelData.fillColour === "" ? "transparent" : Style[modelData.fillColour]
                            }
                        }
                        StyledText {
                            Layout.preferredWidth: 42
                            horizontalAlignment: Text.AlignRight
                            text: modelData.figure
                            mono: true
                            size: Style.footnote
                            font.weight: Font.Medium
                            color: Style[modelData.figureColour]
                        }
                        StyledText {
                            Layout.preferredWidth: 66
                            horizontalAlignment: Text.AlignRight
                            text: modelData.revenue
                            mono: true
                            size: Style.footnote
                            font.weight: Font.Medium
                            color: Style.secondary
                        }
                    }
                }
            }

            // Who sold them.
            Card {
                objectName: "leaderboard"
                visible: board.reps.length > 0
                StyledText {
                    Layout.fillWidth: true
                    text: "Who sold them"
                    size: Style.subheadline
                    font.weight: Font.DemiBold
                    color: Style.primary
                }
                Repeated {
                    Layout.fillWidth: true
                    spacing: Style.spacing
                    model: board.reps
                    RowLayout {
                        required property var modelData
                        objectName: "rep"
                        spacing: 11
                        StyledText {
                            Layout.preferredWidth: 16
                            horizontalAlignment: Text.AlignHCenter
                            text: modelData.place
                            mono: true
                            size: Style.footnote
                            font.weight: Font.Medium
                            color: Style.secondary
                        }
                        StyledText {
                            Layout.fillWidth: true
                            text: modelData.name
                            elide: Text.ElideRight
                            size: Style.callout
                            color: Style.primary
                        }
                        Pill {
                            objectName: "inHousePill"
                            visible: modelData.inHouse !== ""
                            text: modelData.inHouse
                            colour: Style.inHouse
                            fontSize: 10
                            fill: 0.13
                        }
                        StyledText {
                            Layout.preferredWidth: 74
                            horizontalAlignment: Text.AlignRight
                            text: modelData.vas
                            mono: true
                            size: Style.body
                            font.weight: Font.Medium
                            color: Style.good
                        }
                        StyledText {
                            Layout.preferredWidth: 26
                            horizontalAlignment: Text.AlignRight
                            text: modelData.cars
                            size: Style.headline
                            font.weight: Font.DemiBold
                            color: Style.primary
                        }
                    }
                }
            }

            Card {
                objectName: "diary"
                Diary {
                    Layout.fillWidth: true
                    board: board
                }
            }
        }

        // VIC and NSW.
        Card {
            objectName: "comingNext"
            visible: board.content === "coming"
            ColumnLayout {
                Layout.fillWidth: true
                Layout.topMargin: 26
                Layout.bottomMargin: 26
                spacing: Style.mediumSpacing
                Icon {
                    Layout.alignment: Qt.AlignHCenter
                    name: "clock-badge"
                    size: 26
                    color: Style.accent
                }
                StyledText {
                    objectName: "comingNextTitle"
                    Layout.alignment: Qt.AlignHCenter
                    text: board.comingNext
                    size: 16
                    font.weight: Font.DemiBold
                    color: Style.primary
                }
                // The sentence wraps at 340 in the middle of the card's full width.
                Item {
                    Layout.fillWidth: true
                    implicitHeight: sentence.implicitHeight
                    StyledText {
                        id: sentence
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: Math.min(340, parent.width)
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.WordWrap
                        text: "Queensland is live today. The same board, the same numbers, once the floor is on it."
                        size: 12.5
                        color: Style.secondary
                    }
                }
            }
        }

        // The national board, made afresh each time CEO is chosen so its bars grow again.
        Loader {
            objectName: "national"
            Layout.fillWidth: true
            active: board.content === "national"
            visible: active
            sourceComponent: Component {
                ExecutiveView {
                    session: view.session
                }
            }
        }
    }
}
