import QtQuick
import QtQml
import QtQuick.Layouts
import QtQuick.Controls as C
import Kestrove.Design

// Every seat of the workspace in the backend's order, with its tier, when it was last used and
// the controls the viewer has over it.
SeatCard {
    id: roster

    required property var seats

    padding: 0
    spacing: 0

    StyledText {
        objectName: "placeholder"
        visible: roster.seats.rows.length === 0
        Layout.alignment: Qt.AlignHCenter
        Layout.margins: 24
        text: roster.seats.placeholder
        size: Style.body
        color: Style.secondary
    }

    Repeated {
        Layout.fillWidth: true
        visible: count > 0
        spacing: roster.spacing
        model: roster.seats.rows
        delegate: ColumnLayout {
            id: entry
            required property var modelData
            readonly property var person: modelData
            objectName: "seat-" + person.email
            spacing: 0

            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.topMargin: 11
                Layout.bottomMargin: 11
                spacing: 12
                opacity: entry.person.active ? 1 : 0.45

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: Style.hairSpacing
                    StyledText {
                        Layout.fillWidth: true
                        text: entry.person.name
                        elide: Text.ElideRight
                        size: Style.callout
                        font.weight: Font.Medium
                        color: Style.primary
                    }
                    StyledText {
                        Layout.fillWidth: true
                        text: entry.person.email
                        elide: Text.ElideRight
                        size: Style.footnote
                        color: Style.secondary
                    }
                }

                Item {
                    Layout.preferredWidth: 96
                    implicitHeight: planMenu.implicitHeight
                    StyledText {
                        objectName: "plan"
                        visible: !entry.person.planMenu
                        anchors.verticalCenter: parent.verticalCenter
                        text: entry.person.plan
                        size: Style.footnote
                        color: Style.secondary
                    }
                    MenuButton {
                        id: planMenu
                        objectName: "planMenu"
                        visible: entry.person.planMenu
                        anchors.verticalCenter: parent.verticalCenter
                        text: entry.person.plan
                        fontSize: 11
                        weight: Font.Medium
                        symbol: "chevron-up-down"
                        symbolSize: 9
                    }
                    Instantiator {
                        model: roster.seats.tiers
                        delegate: C.Action {
                            required property string modelData
                            text: modelData
                            onTriggered: roster.seats.putPlan(entry.person.id, modelData)
                        }
                        onObjectAdded: (index, action) => planMenu.menu.insertAction(index, action)
                        onObjectRemoved: (index, action) => planMenu.menu.removeAction(action)
                    }
                }

                StyledText {
                    objectName: "lastSeen"
                    Layout.preferredWidth: 84
                    horizontalAlignment: Text.AlignRight
                    text: entry.person.lastSeen
                    size: Style.footnote
                    color: entry.person.lastSeenWarns ? Style.warning : Style.secondary
                }

                Item {
                    Layout.preferredWidth: 84
                    implicitHeight: Math.max(personMenu.implicitHeight, seatButton.implicitHeight)
                    MenuButton {
                        id: personMenu
                        objectName: "personMenu"
                        visible: entry.person.action === "menu"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        text: entry.person.role
                        fontSize: 11
                        weight: Font.Medium
                        C.Action {
                            text: entry.person.manageText
                            onTriggered: roster.seats.toggleManage(entry.person.id)
                        }
                        MenuDivider {}
                        C.Action {
                            property bool destructive: true
                            text: "Take the seat back"
                            onTriggered: roster.seats.takeSeatBack(entry.person.id)
                        }
                    }
                    PlainButton {
                        id: seatButton
                        objectName: "seatButton"
                        visible: entry.person.action !== "menu"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        text: entry.person.action
                        Accessible.name: entry.person.actionName
                        fontSize: 11
                        weight: Font.Medium
                        color: Style.secondary
                        onClicked: roster.seats.toggleSeat(entry.person.id)
                    }
                }
            }

            Rectangle {
                visible: !entry.person.last
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.preferredHeight: 1
                color: Qt.rgba(Style.primary.r, Style.primary.g, Style.primary.b, 0.08)
            }
        }
    }
}
