import QtQuick
import QtQuick.Layouts
import QtQuick.Controls as C
import Kestrove.Design
import Kestrove.Controller
import Kestrove.Dashboards

// The rep's home screen: the greeting with the floor button, the floor list while it is open, the
// numbers row, the follow-ups and today's bookings, in one column. It asks the controller for its
// lists each time it is shown, keeps a present that moves every 30 s for the waiting minutes, and
// reloads the day and the follow-ups when another rep is chosen.
Item {
    id: view

    property SessionViewModel session

    property bool showingFloor: false
    property bool showingFollowUps: false
    // The screen's present, moved on by `clock` only.
    property date now: new Date()
    property bool refreshing: false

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

    // The four loads of a showing, started together.
    function appeared() {
        if (!view.session)
            return
        view.session.tasks.loadFollowUps(false)
        view.session.tasks.peekAtFloor()
        view.session.tasks.loadSite()
        view.session.tasks.loadDay(new Date(), false)
    }

    function refresh() {
        if (!view.session || view.refreshing)
            return
        view.refreshing = true
        view.session.tasks.loadFollowUps(true).then(function () { view.refreshing = false })
    }

    // The floor is watched while its list is open and the dashboard can be seen; seen again, it
    // is read at once.
    readonly property bool watchingFloor: showingFloor && visible && Motion.animating
    function watchFloor(open) {
        if (!view.session)
            return
        if (open)
            view.session.tasks.watchTheFloor()
        else
            view.session.stopWatchingTheFloor()
    }

    Component.onCompleted: {
        appeared()
        if (watchingFloor)
            watchFloor(true)
    }
    Component.onDestruction: if (watchingFloor) watchFloor(false)
    onWatchingFloorChanged: watchFloor(watchingFloor)

    Connections {
        target: view.session ? view.session.settings : null
        function onOwnerIDChanged() {
            const session = view.session
            session.tasks.loadDay(new Date(), true).then(function () {
                session.tasks.loadFollowUps(true)
            })
        }
    }

    Shortcut {
        sequences: [StandardKey.Refresh, "F5", "Ctrl+R"]
        enabled: view.visible
        onActivated: view.refresh()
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
}
