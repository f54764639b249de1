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

            Repeated {
                Layout.fillWidth: true
                model: section.model ? section.model.rows : []

                ColumnLayout {
                    id: entry
                    required property var modelData
                    spacing: 0

                    Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Style.quaternary; opacity: 0.5 }

                    // A contact with a page to open is a button; without one the row is plain
                    // text, heard text by text: no chevron, no press, nothing a screen reader
                    // hears as a button.
                    Loader {
                        Layout.fillWidth: true
                        sourceComponent: entry.modelData.linked ? linkedRow : plainRow
                    }
                    Component {
                        id: linkedRow
                        PlainButton {
                            objectName: "followUp"
                            Accessible.name: entry.modelData.name
                            help: entry.modelData.help
                            topPadding: 10
                            bottomPadding: 10
                            contentItem: FollowUpLine { person: entry.modelData }
                            onClicked: Links.open(entry.modelData.page)
                        }
                    }
                    Component {
                        id: plainRow
                        Item {
                            objectName: "followUp"
                            Accessible.role: Accessible.Grouping
                            Accessible.name: entry.modelData.name
                            implicitHeight: line.implicitHeight + 20
                            FollowUpLine {
                                id: line
                                y: 10
                                width: parent.width
                                person: entry.modelData
                            }
                        }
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

    // One contact: the name with the inactive pill, the phone or e-mail, how long since the
    // check-in, and the chevron of a row that opens the contact.
    component FollowUpLine: RowLayout {
        required property var person
        spacing: 12
        ColumnLayout {
            Layout.fillWidth: true
            spacing: Style.hairSpacing
            RowLayout {
                spacing: Style.smallSpacing
                StyledText {
                    objectName: "name"
                    text: person.name
                    // A linked row, a button, says it.
                    decorative: person.linked
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: Style.primary
                    size: Style.callout
                }
                Rectangle {
                    objectName: "inactive"
                    visible: person.inactive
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
                text: person.contact
                elide: Text.ElideRight
                maximumLineCount: 1
                color: Style.secondary
                size: Style.footnote
            }
        }
        StyledText {
            objectName: "age"
            visible: person.age !== undefined
            text: person.age ?? ""
            color: person.quiet ? Style.warning : Style.secondary
            size: Style.footnote
        }
        Icon {
            objectName: "chevron"
            visible: person.linked
            name: "chevron-right"
            size: 10
            color: Style.quaternary
        }
    }
}
