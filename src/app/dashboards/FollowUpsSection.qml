import QtQuick
import QtQuick.Layouts
import Kestrove.Design
import Kestrove.Dashboards

// The follow-ups: the header with the count and the line under it, and while open one row per
// contact (each opens the contact's page in the CRM) and, when the list was cut, a footer.
ColumnLayout {
    id: section

    property FollowUpsModel model
    property bool open: false
    signal toggled()

    spacing: 0

    PlainButton {
        id: header
        objectName: "followUpsHeader"
        Accessible.name: "Follow ups" + (section.model && section.model.any ? ", " + section.model.count : "")
        // Open reads as checked: Qt Quick's accessibility has no expanded state to give.
        checked: section.open
        Accessible.checkable: true
        Accessible.checked: section.open
        Layout.fillWidth: true
        enabled: section.model !== null && section.model.any
        opacity: 1
        topPadding: 14
        bottomPadding: 14
        contentItem: RowLayout {
            spacing: Style.mediumSpacing
            ColumnLayout {
                spacing: Style.hairSpacing
                Row {
                    spacing: 7
                    StyledText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Follow ups"
                        decorative: true
                        color: Style.primary
                        size: Style.subheadline
                        font.weight: Font.Medium
                    }
                    Rectangle {
                        objectName: "countPill"
                        visible: header.enabled
                        anchors.verticalCenter: parent.verticalCenter
                        width: pillText.implicitWidth + 14
                        height: pillText.implicitHeight + 2
                        radius: height / 2
                        color: Qt.rgba(Style.warning.r, Style.warning.g, Style.warning.b, 0.15)
                        StyledText {
                            id: pillText
                            anchors.centerIn: parent
                            text: section.model ? section.model.count : ""
                            decorative: true
                            color: Style.warning
                            mono: true
                            size: Style.footnote
                            font.weight: Font.DemiBold
                        }
                    }
                }
                StyledText {
                    objectName: "subtitle"
                    Layout.fillWidth: true
                    text: section.model ? section.model.subtitle : ""
                    wrapMode: Text.Wrap
                    color: Style.secondary
                    size: Style.body
                }
            }
            Item { Layout.fillWidth: true }
            Icon {
                objectName: "headerChevron"
                name: "chevron-right"
                size: 11
                color: Style.tertiary
                rotation: section.open ? 90 : 0
                Behavior on rotation { NumberAnimation { duration: 220; easing.type: Easing.InOutQuad } }
            }
        }
        onClicked: section.toggled()
    }

    Item {
        id: body
        objectName: "followUpRows"
        Layout.fillWidth: true
        implicitHeight: section.open ? rows.implicitHeight : 0
        visible: height > 0
        clip: true
        Behavior on implicitHeight { NumberAnimation { duration: 220; easing.type: Easing.InOutQuad } }

        ColumnLayout {
            id: rows
            width: body.width
            spacing: 0

            Repeater {
                model: section.model ? section.model.rows : []

                ColumnLayout {
                    id: entry
                    required property var modelData
                    Layout.fillWidth: true
                    spacing: 0

                    Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Style.quaternary; opacity: 0.5 }

                    PlainButton {
                        objectName: "followUp"
                        Accessible.name: entry.modelData.name
                        Layout.fillWidth: true
                        help: entry.modelData.help
                        topPadding: 10
                        bottomPadding: 10
                        contentItem: RowLayout {
                            spacing: 12
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: Style.hairSpacing
                                RowLayout {
                                    spacing: Style.smallSpacing
                                    StyledText {
                                        objectName: "name"
                                        text: entry.modelData.name
                                        decorative: true
                                        elide: Text.ElideRight
                                        maximumLineCount: 1
                                        color: Style.primary
                                        size: Style.callout
                                    }
                                    Rectangle {
                                        objectName: "inactive"
                                        visible: entry.modelData.inactive
                                        width: inactiveText.implicitWidth + 10
                                        height: inactiveText.implicitHeight + 2
                                        radius: height / 2
                                        color: Qt.rgba(Style.quaternary.r, Style.quaternary.g, Style.quaternary.b, 0.5)
                                        StyledText {
                                            id: inactiveText
                                            anchors.centerIn: parent
                                            text: "Inactive"
                                            color: Style.secondary
                                            size: 9.5
                                        }
                                    }
                                }
                                StyledText {
                                    objectName: "contact"
                                    Layout.fillWidth: true
                                    text: entry.modelData.contact
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                    color: Style.secondary
                                    size: Style.footnote
                                }
                            }
                            StyledText {
                                objectName: "age"
                                visible: entry.modelData.age !== undefined
                                text: entry.modelData.age ?? ""
                                color: entry.modelData.quiet ? Style.warning : Style.secondary
                                size: Style.footnote
                            }
                            Icon {
                                name: "chevron-right"
                                size: 10
                                color: Style.quaternary
                            }
                        }
                        onClicked: Links.open(entry.modelData.page)
                    }
                }
            }

            Rectangle {
                visible: section.model !== null && section.model.more
                Layout.fillWidth: true
                implicitHeight: 1
                color: Style.quaternary
                opacity: 0.5
            }
            StyledText {
                objectName: "more"
                visible: section.model !== null && section.model.more
                Layout.fillWidth: true
                topPadding: 12
                bottomPadding: 12
                text: section.model ? section.model.moreText : ""
                wrapMode: Text.Wrap
                color: Style.secondary
                size: Style.footnote
            }
        }
    }
}
