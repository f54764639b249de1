import QtQuick
import QtQuick.Layouts
import QtQuick.Controls as C
import Kestrove.Controller
import Kestrove.Design
import Kestrove.Dashboards

// The rep's month of pay: the hero with the month's pay and four statistics, the problem banner,
// the next rung of the ladder, the products that earned the most and every deal with its working.
// Showing it reloads the statement; it reloads again every two minutes while shown and when the
// rep changes.
Item {
    id: screen

    required property SessionViewModel session
    // Becomes true once the load that starts when the screen shows has ended: the hero, the ring
    // and the bars then animate in.
    property bool appeared: false
    // The id of the deal whose working is open, or undefined.
    property var opened: undefined
    // How often the statement is reloaded while shown, in milliseconds.
    property int reloadInterval: 120000

    readonly property alias model: rules

    implicitWidth: 640
    implicitHeight: 700

    PayModel {
        id: rules
        session: screen.session
    }

    function toggle(id) {
        screen.opened = screen.opened === id ? undefined : id
    }

    Component.onCompleted: {
        session.tasks.loadPay(true).then(() => {
            if (screen)
                screen.appeared = true
        })
    }

    Timer {
        objectName: "reload"
        interval: screen.reloadInterval
        repeat: true
        running: true
        onTriggered: screen.session.tasks.loadPay(true)
    }

    Connections {
        target: screen.session.settings
        function onOwnerIDChanged() {
            screen.session.tasks.loadPay(false)
        }
    }

    C.ScrollView {
        id: scroller
        anchors.fill: parent
        contentWidth: availableWidth
        C.ScrollBar.vertical.policy: C.ScrollBar.AlwaysOn

        Item {
            width: scroller.availableWidth
            implicitHeight: column.implicitHeight + 16 + 22

            ColumnLayout {
                id: column
                y: 16
                width: Math.max(0, Math.min(640, parent.width - 60))
                x: (parent.width - width) / 2
                spacing: 14

                PayHero {
                    month: rules.month
                    incentive: rules.incentive
                    statistics: rules.statistics
                    appeared: screen.appeared
                }

                PayProblem {
                    problem: rules.problem
                    onRefresh: screen.session.tasks.loadPay(true)
                }

                PayChaseCard {
                    chase: rules.chase
                    progress: rules.progress
                    ringText: rules.ringText
                    appeared: screen.appeared
                }

                PayEarnersCard {
                    earners: rules.earners
                    appeared: screen.appeared
                }

                PayDealsCard {
                    deals: rules.deals
                    opened: screen.opened
                    onToggled: (id) => screen.toggle(id)
                }
            }
        }
    }

    // The keyboard's place stays in view, and the page keys scroll.
    ScrollFollow {
        flickable: scroller.contentItem
    }
}
