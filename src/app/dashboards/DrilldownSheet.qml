import QtQuick
import QtQuick.Layouts
import QtQuick.Controls as C
import Kestrove.Controller
import Kestrove.Design
import Kestrove.Dashboards

// The deals behind one scoreboard figure: the title with their count, the finance tallies and the
// value-added total, and one row per deal that opens it in HubSpot. The content of the window's
// sheet; "Done" (Return) lets the drill-down go.
FocusScope {
    id: sheet

    required property SessionViewModel session
    // The drill-down to show (a Drilldown), as the controller published it.
    property var drilldown
    // The CRM account of the deal links.
    property string portalID

    readonly property alias model: rules

    implicitWidth: 560
    implicitHeight: 600

    DrilldownModel {
        id: rules
        session: sheet.session
        drilldown: sheet.drilldown
        portalID: sheet.portalID
    }

    function fade(colour, amount) {
        return Qt.rgba(colour.r, colour.g, colour.b, colour.a * amount)
    }

    Component.onCompleted: sheet.forceActiveFocus()
    Keys.onReturnPressed: done.clicked()
    Keys.onEnterPressed: done.clicked()

    Rectangle {
        anchors.fill: parent
        color: Style.material
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // The header: the title, the count once loaded and "Done"; the tallies under it.
        ColumnLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.topMargin: 18
            Layout.bottomMargin: 14
            spacing: 12

            RowLayout {
                Layout.fillWidth: true
                spacing: 9

                StyledText {
                    objectName: "title"
                    text: rules.title
                    color: Style.primary
                    size: Style.title
                    font.weight: Font.DemiBold
                }
                Rectangle {
                    objectName: "count"
                    visible: rules.count.length > 0
                    implicitWidth: countText.implicitWidth + 16
                    implicitHeight: countText.implicitHeight + 6
                    radius: height / 2
                    color: sheet.fade(Style.quaternary, 0.4)
                    StyledText {
                        id: countText
                        anchors.centerIn: parent
                        text: rules.count
                        color: Style.secondary
                        size: Style.footnote
                        font.weight: Font.Medium
                    }
                }
                Item { Layout.fillWidth: true }
                BorderedButton {
                    id: done
                    objectName: "done"
                    prominent: true
                    text: "Done"
                    onClicked: rules.done()
                }
            }

            RowLayout {
                objectName: "tallies"
                visible: rules.tallies.length > 0
                Layout.fillWidth: true
                spacing: Style.spacing

                Repeated {
                    horizontal: true
                    spacing: Style.spacing
                    model: rules.tallies

                    Rectangle {
                        id: tally
                        required property var modelData
                        readonly property bool counted: modelData.count >= 1
                        readonly property color tone: Style[modelData.tone]
                        objectName: "tally"
                        implicitWidth: tallyRow.implicitWidth + 18
                        implicitHeight: tallyRow.implicitHeight + 8
                        radius: height / 2
                        color: sheet.fade(Style.quaternary, 0.25)

                        Row {
                            id: tallyRow
                            anchors.centerIn: parent
                            spacing: 5
                            Rectangle {
                                objectName: "dot"
                                anchors.verticalCenter: parent.verticalCenter
                                width: 7
                                height: 7
                                radius: 3.5
                                color: tally.counted ? tally.tone : sheet.fade(Style.secondary, 0.3)
                            }
                            StyledText {
                                objectName: "tallyCount"
                                anchors.verticalCenter: parent.verticalCenter
                                text: tally.modelData.count
                                color: tally.counted ? tally.tone : Style.secondary
                                size: Style.callout
                                font.weight: Font.DemiBold
                            }
                            StyledText {
                                anchors.verticalCenter: parent.verticalCenter
                                text: tally.modelData.label
                                color: Style.secondary
                                size: Style.footnote
                            }
                        }
                    }
                }
                Item { Layout.fillWidth: true }
                StyledText {
                    objectName: "vasTotal"
                    visible: rules.vasTotal.length > 0
                    text: rules.vasTotal
                    color: Style.good
                    size: Style.body
                    font.weight: Font.Medium
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Style.quaternary
        }

        Spinner {
            objectName: "spinner"
            visible: rules.body === "loading"
            Layout.alignment: Qt.AlignHCenter | Qt.AlignTop
            Layout.margins: 40
            size: 24
        }

        StyledText {
            objectName: "problem"
            visible: rules.body === "failed"
            Layout.fillWidth: true
            Layout.margins: 40
            text: rules.problem
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            color: Style.warning
            size: Style.callout
        }

        StyledText {
            objectName: "nothing"
            visible: rules.body === "empty"
            Layout.fillWidth: true
            Layout.margins: 40
            text: "Nothing here."
            horizontalAlignment: Text.AlignHCenter
            color: Style.secondary
            size: Style.callout
        }

        C.ScrollView {
            id: scroller
            objectName: "rows"
            visible: rules.body === "rows"
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: availableWidth
            C.ScrollBar.vertical.policy: C.ScrollBar.AlwaysOn

            Column {
                width: scroller.availableWidth

                Repeater {
                    model: rules.rows

                    Column {
                        id: entry
                        required property var modelData
                        width: parent.width

                        DealRow {
                            deal: entry.modelData
                            width: parent.width
                        }
                        Rectangle {
                            width: parent.width
                            height: 1
                            color: sheet.fade(Style.quaternary, 0.4)
                        }
                    }
                }
            }
        }

        Item {
            visible: !scroller.visible
            Layout.fillHeight: true
        }
    }

    // One deal: the in-house bar, the car, who and what, the products, the value-added sold and
    // the open symbol; the whole row opens the deal in HubSpot when it has an address.
    component DealRow: Item {
        id: row
        property var deal
        readonly property bool linked: deal.link !== undefined

        function fade(colour, amount) {
            return Qt.rgba(colour.r, colour.g, colour.b, colour.a * amount)
        }

        objectName: "dealRow"
        implicitHeight: line.implicitHeight + 22

        HoverHandler {
            enabled: row.linked
            cursorShape: Qt.PointingHandCursor
        }
        TapHandler {
            enabled: row.linked
            onTapped: Links.open(row.deal.link)
        }
        // A linked row is reached with Tab and opened with Space, as the tap does.
        activeFocusOnTab: row.linked
        Keys.onSpacePressed: if (row.linked) Links.open(row.deal.link)
        Accessible.role: row.linked ? Accessible.Link : Accessible.Grouping
        Accessible.name: [row.deal.name, row.deal.reference].filter((part) => part).join(", ")
        Accessible.onPressAction: if (row.linked) Links.open(row.deal.link)

        FocusRing {
            shown: row.activeFocus
            cornerRadius: 4
        }

        Rectangle {
            objectName: "inHouseBar"
            width: 4
            height: parent.height
            color: row.deal.inHouse ? Style.inHouse : "transparent"
        }

        RowLayout {
            id: line
            x: 4 + 12
            y: 11
            width: row.width - x - 18
            spacing: 12

            CarThumbnail {
                Layout.alignment: Qt.AlignTop
                url: row.deal.imageURL !== undefined ? Links.web(row.deal.imageURL.toString()) : ""
                size: 52
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                spacing: Style.tightSpacing

                RowLayout {
                    spacing: 7
                    Layout.fillWidth: true
                    StyledText {
                        objectName: "name"
                        Layout.maximumWidth: line.width * 0.5
                        text: row.deal.name
                        // A link says it.
                        decorative: row.linked
                        elide: Text.ElideRight
                        color: Style.primary
                        size: Style.subheadline
                        font.weight: Font.DemiBold
                    }
                    StyledText {
                        text: row.deal.reference
                        decorative: row.linked
                        color: Style.secondary
                        mono: true
                        size: Style.footnote
                        font.weight: Font.Medium
                    }
                    FinanceMark {
                        visible: row.deal.inHouse
                        compact: true
                        tint: Style.inHouse
                    }
                    Item { Layout.fillWidth: true }
                }

                RowLayout {
                    spacing: Style.smallSpacing
                    Layout.fillWidth: true
                    StyledText {
                        objectName: "description"
                        visible: row.deal.description !== undefined
                        Layout.maximumWidth: line.width * 0.45
                        text: row.deal.description !== undefined ? row.deal.description : ""
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: Style.secondary
                        size: Style.body
                    }
                    Rectangle {
                        objectName: "recorded"
                        visible: row.deal.recorded
                        implicitWidth: recordedRow.implicitWidth + 12
                        implicitHeight: recordedRow.implicitHeight + 5
                        radius: height / 2
                        color: row.fade(Style.good, 0.14)
                        Row {
                            id: recordedRow
                            anchors.centerIn: parent
                            spacing: 3
                            Icon {
                                anchors.verticalCenter: parent.verticalCenter
                                name: "waveform"
                                size: 8
                                color: Style.good
                            }
                            StyledText {
                                anchors.verticalCenter: parent.verticalCenter
                                text: "Recorded"
                                color: Style.good
                                size: Style.caption
                                font.weight: Font.Medium
                            }
                        }
                    }
                    StyledText {
                        objectName: "payment"
                        visible: row.deal.payment.length > 0
                        Layout.fillWidth: true
                        text: row.deal.payment
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: row.deal.inHouse ? Style.inHouse : Style.secondary
                        size: Style.footnote
                    }
                    Item { Layout.fillWidth: true; visible: row.deal.payment.length === 0 }
                }

                StyledText {
                    objectName: "nothingSold"
                    visible: row.deal.nothingSold !== undefined
                    Layout.fillWidth: true
                    text: row.deal.nothingSold !== undefined ? row.deal.nothingSold : ""
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: Style.secondary
                    size: Style.footnote
                }

                FlowRow {
                    objectName: "products"
                    visible: row.deal.nothingSold === undefined
                    Layout.fillWidth: true
                    spacing: 5

                    Repeater {
                        model: row.deal.sold

                        Rectangle {
                            required property string modelData
                            objectName: "soldBadge"
                            implicitWidth: badge.implicitWidth + 12
                            implicitHeight: badge.implicitHeight + 6
                            radius: height / 2
                            color: row.fade(Style.good, 0.13)
                            Row {
                                id: badge
                                anchors.centerIn: parent
                                spacing: 3
                                Icon {
                                    anchors.verticalCenter: parent.verticalCenter
                                    name: "checkmark"
                                    size: 7
                                    color: Style.good
                                }
                                StyledText {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: modelData
                                    color: Style.good
                                    size: Style.caption
                                    font.weight: Font.Medium
                                }
                            }
                        }
                    }
                }

                StyledText {
                    objectName: "notSold"
                    visible: row.deal.nothingSold === undefined && row.deal.notSold.length > 0
                    Layout.fillWidth: true
                    text: row.deal.notSold
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                    maximumLineCount: 2
                    color: Style.tertiary
                    size: Style.caption
                }
            }

            ColumnLayout {
                Layout.alignment: Qt.AlignTop
                spacing: 0
                visible: row.deal.vas !== undefined
                StyledText {
                    Layout.alignment: Qt.AlignRight
                    text: "VAS sold"
                    color: Style.secondary
                    size: Style.micro
                    font.weight: Font.Medium
                }
                StyledText {
                    objectName: "vas"
                    Layout.alignment: Qt.AlignRight
                    text: row.deal.vas !== undefined ? row.deal.vas : ""
                    color: Style.good
                    mono: true
                    size: Style.body
                    font.weight: Font.Medium
                }
            }

            Icon {
                Layout.alignment: Qt.AlignTop
                Layout.topMargin: 2
                name: "open-in-browser"
                size: 12
                color: Style.accent
            }
        }
    }

    // The keyboard's place stays in view, and the page keys scroll.
    ScrollFollow {
        flickable: scroller.contentItem
    }
}
