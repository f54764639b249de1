import QtQuick
import QtQuick.Layouts
import QtQuick.Controls as C
import Kestrove.Controller
import Kestrove.Design
import Kestrove.Settings

// The settings window's content: the sidebar of the panes this seat may see, and the chosen pane
// as a grouped form under its title with "Done". Every control writes the controller or calls the
// seat session, the team or the engine, which store at once; closing saves nothing further. The
// seats sheet opens over it from the Team pane.
FocusScope {
    id: settingsView

    required property SessionViewModel session
    // The main window, whose `showingSettings` "Done" clears.
    property var contentView: null

    property bool showingSeats: false
    property bool showingKey: false
    readonly property alias model: vm

    implicitWidth: 740
    implicitHeight: 540

    SettingsModel {
        id: vm
        session: settingsView.session
    }

    function done() {
        if (settingsView.contentView)
            settingsView.contentView.showingSettings = false
    }

    Component.onCompleted: {
        vm.load()
        settingsView.forceActiveFocus()
    }
    Keys.onReturnPressed: (event) => { doneButton.clicked(); event.accepted = true }
    Keys.onEnterPressed: (event) => { doneButton.clicked(); event.accepted = true }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        // The sidebar.
        Rectangle {
            Layout.preferredWidth: 190
            Layout.fillHeight: true
            color: Qt.rgba(Style.primary.r, Style.primary.g, Style.primary.b, Style.dark ? 0.04 : 0.03)

            ListView {
                id: sidebar
                objectName: "sidebar"
                anchors.fill: parent
                anchors.topMargin: 14
                anchors.leftMargin: 10
                anchors.rightMargin: 10
                spacing: Style.hairSpacing
                interactive: false
                model: vm.panes
                // A list: Tab reaches it, the up and down arrows choose the pane.
                activeFocusOnTab: true
                keyNavigationEnabled: false
                currentIndex: vm.panes.indexOf(vm.pane)
                Accessible.role: Accessible.List
                Accessible.name: "Settings"
                Accessible.focusable: true

                function step(by) {
                    const at = vm.panes.indexOf(vm.pane) + by
                    if (at >= 0 && at < vm.panes.length)
                        vm.pane = vm.panes[at]
                }
                Keys.onUpPressed: step(-1)
                Keys.onDownPressed: step(1)

                delegate: Rectangle {
                    id: paneRow
                    required property string modelData
                    readonly property bool chosen: vm.pane === modelData
                    objectName: "pane-" + modelData
                    width: ListView.view.width
                    height: 30
                    radius: 6
                    color: chosen ? Qt.rgba(Style.accent.r, Style.accent.g, Style.accent.b, 0.16) : "transparent"
                    Accessible.role: Accessible.ListItem
                    Accessible.name: modelData
                    Accessible.selectable: true
                    Accessible.selected: chosen
                    Accessible.onPressAction: vm.pane = modelData

                    Row {
                        anchors.left: parent.left
                        anchors.leftMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: Style.spacing

                        // The chip: the pane's symbol in white on its tint, shaded top to bottom.
                        Rectangle {
                            id: chip
                            width: 20
                            height: 20
                            radius: 5.5
                            anchors.verticalCenter: parent.verticalCenter
                            readonly property color tint: vm.tintOf(paneRow.modelData, Style.dark)
                            gradient: Gradient {
                                GradientStop { position: 0; color: Qt.lighter(chip.tint, 1.12) }
                                GradientStop { position: 1; color: Qt.darker(chip.tint, 1.08) }
                            }
                            Icon {
                                anchors.centerIn: parent
                                name: vm.chipSymbolOf(paneRow.modelData)
                                size: 12
                                color: "white"
                            }
                        }
                        StyledText {
                            anchors.verticalCenter: parent.verticalCenter
                            text: paneRow.modelData
                            decorative: true
                            size: Style.callout
                            color: Style.primary
                        }
                    }

                    MouseArea {
                        anchors.fill: parent
                        onClicked: vm.pane = paneRow.modelData
                    }

                    FocusRing {
                        shown: paneRow.chosen && sidebar.activeFocus
                        cornerRadius: 6
                    }
                }
            }
        }

        Rectangle {
            Layout.preferredWidth: 1
            Layout.fillHeight: true
            color: Qt.rgba(Style.primary.r, Style.primary.g, Style.primary.b, 0.1)
        }

        // The chosen pane.
        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 22
                Layout.rightMargin: 16
                Layout.topMargin: 14
                Layout.bottomMargin: 10
                StyledText {
                    objectName: "paneTitle"
                    Layout.fillWidth: true
                    text: vm.pane
                    size: Style.title
                    font.weight: Font.DemiBold
                    color: Style.primary
                }
                BorderedButton {
                    id: doneButton
                    objectName: "done"
                    text: "Done"
                    prominent: true
                    onClicked: settingsView.done()
                }
            }

            C.ScrollView {
                id: scroller
                Layout.fillWidth: true
                Layout.fillHeight: true
                contentWidth: availableWidth
                contentHeight: paneLoader.implicitHeight + 30

                Loader {
                    id: paneLoader
                    objectName: "paneContent"
                    x: 20
                    width: scroller.availableWidth - 40
                    sourceComponent: ({
                        General: generalPane,
                        Account: accountPane,
                        Status: statusPane,
                        HubSpot: hubSpotPane,
                        Team: teamPane
                    })[vm.pane]
                }
            }
        }
    }

    ScrollFollow {
        flickable: scroller.contentItem
    }

    Component {
        id: generalPane
        GeneralPane { view: settingsView }
    }
    Component {
        id: accountPane
        AccountPane { view: settingsView }
    }
    Component {
        id: statusPane
        StatusPane { view: settingsView }
    }
    Component {
        id: hubSpotPane
        HubSpotPane { view: settingsView }
    }
    Component {
        id: teamPane
        TeamPane { view: settingsView }
    }

    Sheet {
        id: seatsSheet
        objectName: "seatsSheet"
        width: 640
        height: 560
        title: "Seats and keys"
        shown: settingsView.showingSeats
        defaultButton: seats.item ? seats.item.doneButton : null
        onDismissed: settingsView.showingSeats = false

        Loader {
            id: seats
            anchors.fill: parent
            active: settingsView.showingSeats
            sourceComponent: SeatsSheet {
                session: settingsView.session
                onDone: settingsView.showingSeats = false
            }
        }
    }
}
