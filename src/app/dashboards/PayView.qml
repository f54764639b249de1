import QtQuick
import QtQuick.Layouts
import QtQuick.Controls as C
import Kestrove.Controller
import Kestrove.Design
import Kestrove.Dashboards

// The rep's month of pay: the hero with the month's pay and four statistics, the problem banner,
// the next rung of the ladder, the products that earned the most and every deal with its working.
// Its model reads the statement while the screen is shown.
Item {
    id: screen

    required property SessionViewModel session
    // The id of the deal whose working is open, or undefined.
    property var opened: undefined

    readonly property alias model: rules

    implicitWidth: 640
    implicitHeight: 700

    PayModel {
        id: rules
        session: screen.session
        shown: screen.visible
    }

    function toggle(id) {
        screen.opened = screen.opened === id ? undefined : id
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
                    appeared: rules.appeared
                }

                PayProblem {
                    problem: rules.problem
                    onRefresh: rules.refresh()
                }

                PayChaseCard {
                    chase: rules.chase
                    progress: rules.progress
                    ringText: rules.ringText
                    appeared: rules.appeared
                }

                PayEarnersCard {
                    earners: rules.earners
                    appeared: rules.appeared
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
