import QtQuick
import QtQuick.Layouts
import Kestrove.Design
import Kestrove.Controller
import Kestrove.Dashboards

// The floor list under the greeting: the title with the site pills, then the prompt to pick a
// showroom, the empty or loading line, or one waiting row per customer. It opens and closes with
// a short ease.
Item {
    id: list

    property SessionViewModel session
    property FloorPanelModel model
    property date now
    property bool open: false

    readonly property real openHeight: panel.implicitHeight + 16
    // Open all the way.
    readonly property bool settled: open && height === openHeight

    implicitHeight: open ? openHeight : 0
    implicitWidth: panel.implicitWidth
    visible: height > 0
    clip: true

    Behavior on implicitHeight { NumberAnimation { duration: 220; easing.type: Easing.InOutQuad } }

    Rectangle {
        id: panel
        width: list.width
        implicitHeight: content.implicitHeight
        implicitWidth: content.implicitWidth
        radius: 14
        color: Style.material
        border.width: 1
        border.color: Qt.rgba(Style.primary.r, Style.primary.g, Style.primary.b, 0.07)

        ColumnLayout {
            id: content
            width: parent.width
            spacing: 0

            RowLayout {
                objectName: "floorHeader"
                Layout.fillWidth: true
                Layout.leftMargin: 14
                Layout.rightMargin: 14
                Layout.topMargin: 13
                Layout.bottomMargin: list.model && list.model.needsSite ? 13 : 9
                spacing: Style.mediumSpacing

                StyledText {
                    objectName: "floorTitle"
                    text: list.model ? list.model.title : ""
                    color: Style.primary
                    size: Style.callout
                    font.weight: Font.Medium
                }

                Item { Layout.fillWidth: true; Layout.minimumWidth: 8 }

                Row {
                    objectName: "sitePills"
                    spacing: Style.tightSpacing

                    Repeater {
                        model: list.model ? list.model.pills : []

                        PlainButton {
                            id: pill
                            required property var modelData
                            required property int index

                            objectName: "pill" + modelData.label
                            Accessible.name: modelData.label + ", " + modelData.count
                            checked: modelData.selected
                            Accessible.checkable: true
                            Accessible.checked: modelData.selected
                            leftPadding: 9
                            rightPadding: 9
                            topPadding: 4
                            bottomPadding: 4
                            readonly property color tint: modelData.selected ? Style.accent : Style.secondary

                            background: Rectangle {
                                radius: height / 2
                                color: pill.modelData.selected
                                    ? Qt.rgba(Style.accent.r, Style.accent.g, Style.accent.b, 0.12)
                                    : Qt.rgba(Style.primary.r, Style.primary.g, Style.primary.b, 0.05)
                            }
                            contentItem: Row {
                                spacing: Style.tightSpacing
                                StyledText {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: pill.modelData.label
                                    decorative: true
                                    color: pill.tint
                                    size: Style.footnote
                                    font.weight: pill.modelData.selected ? Font.DemiBold : Font.Normal
                                }
                                StyledText {
                                    objectName: "count"
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: pill.modelData.count
                                    decorative: true
                                    color: pill.tint
                                    opacity: 0.7
                                    size: Style.caption
                                }
                            }
                            onClicked: list.model.tapPill(index)
                        }
                    }
                }
            }

            StyledText {
                objectName: "floorPrompt"
                visible: list.model !== null && list.model.needsSite
                Layout.fillWidth: true
                Layout.leftMargin: 14
                Layout.rightMargin: 14
                Layout.bottomMargin: 14
                text: list.model ? list.model.prompt : ""
                wrapMode: Text.Wrap
                color: Style.secondary
                size: 11.5
            }

            Row {
                objectName: "floorEmpty"
                visible: list.model !== null && !list.model.needsSite && list.model.rows.length === 0
                Layout.leftMargin: 14
                Layout.rightMargin: 14
                Layout.bottomMargin: 14
                spacing: Style.spacing

                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: list.model && list.model.loading ? "clock" : "checkmark-circle"
                    size: 12
                    color: Style.tertiary
                }
                StyledText {
                    objectName: "floorEmptyText"
                    anchors.verticalCenter: parent.verticalCenter
                    text: list.model && list.model.loading ? "Checking the floor…" : "Nobody waiting."
                    color: Style.secondary
                    size: Style.body
                }
            }

            Repeated {
                objectName: "floorRows"
                visible: list.model !== null && !list.model.needsSite && list.model.rows.length > 0
                Layout.fillWidth: true
                Layout.leftMargin: 6
                Layout.rightMargin: 6
                Layout.bottomMargin: 8
                spacing: Style.hairSpacing
                model: list.model && !list.model.needsSite ? list.model.rows : []

                WaitingRow {
                    required property var modelData
                    session: list.session
                    person: modelData
                    now: list.now
                }
            }
        }
    }
}
