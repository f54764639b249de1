import QtQuick
import QtQuick.Layouts
import QtQuick.Controls as C
import Kestrove.Design
import Kestrove.Controller
import Kestrove.Dashboards

// The rep's home screen: the greeting with the floor button, the floor list while it is open, the
// numbers row, the follow-ups and today's bookings, in one column. Its model reads what it shows
// while it is shown; the screen keeps a present that moves every 30 s for the waiting minutes.
Item {
    id: view

    property SessionViewModel session

    property bool showingFloor: false
    property bool showingFollowUps: false
    // The screen's present, moved on by `clock` only.
    property date now: new Date()

    readonly property alias model: dashboard

    implicitWidth: 620
    implicitHeight: 600

    Timer {
        id: clock
        objectName: "clock"
        interval: 30000
        repeat: true
        // Only while the dashboard can be seen; it catches up at once when it is seen again.
        running: view.visible && Motion.animating
        triggeredOnStart: true
        onTriggered: view.now = new Date()
    }

    DashboardModel {
        id: dashboard
        session: view.session
        shown: view.visible
        floorOpen: view.showingFloor
    }

    Shortcut {
        sequences: [StandardKey.Refresh, "F5", "Ctrl+R"]
        enabled: view.visible
        onActivated: dashboard.refresh()
    }

    GreetingModel {
        id: greeting
        session: view.session
        now: view.now
    }

    FloorPanelModel {
        id: floor
        objectName: "floorModel"
        session: view.session
        now: view.now
    }

    FollowUpsModel {
        id: followUps
        session: view.session
        now: view.now
    }

    TodayBookingsModel {
        id: today
        session: view.session
        now: view.now
    }

    Flickable {
        id: scroller
        objectName: "scroller"
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 24 + 30
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        C.ScrollBar.vertical: C.ScrollBar { policy: C.ScrollBar.AsNeeded }

        ColumnLayout {
            id: column
            y: 24
            width: Math.min(560, scroller.width - 60)
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 0

            RowLayout {
                objectName: "greeting"
                Layout.fillWidth: true
                Layout.bottomMargin: 18
                spacing: Style.spacing

                ColumnLayout {
                    Layout.alignment: Qt.AlignTop
                    Layout.fillWidth: true
                    spacing: 3

                    StyledText {
                        objectName: "salutation"
                        Layout.fillWidth: true
                        text: greeting.salutation
                        elide: Text.ElideRight
                        color: Style.primary
                        size: 24
                        font.weight: Font.Light
                    }
                    StyledText {
                        objectName: "dateLine"
                        text: greeting.dateLine
                        color: Style.secondary
                        size: Style.body
                    }
                }

                FloorButton {
                    Layout.alignment: Qt.AlignTop
                    model: floor
                    open: view.showingFloor
                    onClicked: view.showingFloor = !view.showingFloor
                }
            }

            FloorList {
                objectName: "floorList"
                Layout.fillWidth: true
                model: floor
                session: view.session
                now: view.now
                open: view.showingFloor
            }

            NumbersRow {
                Layout.fillWidth: true
                Layout.bottomMargin: 4
                session: view.session
                model: followUps
                open: view.showingFollowUps
                onToggled: view.showingFollowUps = !view.showingFollowUps
            }

            FollowUpsSection {
                Layout.fillWidth: true
                model: followUps
                open: view.showingFollowUps
                onToggled: view.showingFollowUps = !view.showingFollowUps
            }

            TodaySection {
                Layout.fillWidth: true
                session: view.session
                model: today
            }
        }
    }

    // The keyboard's place stays in view, and the page keys scroll.
    ScrollFollow {
        flickable: scroller
    }
}
