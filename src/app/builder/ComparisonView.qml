import QtQuick
import QtQuick.Layouts
import QtQuick.Controls as C
import Kestrove.Design
import Kestrove.Controller
import Kestrove.Builder

// Two or three cars side by side; a row wider than the page scrolls sideways.
ColumnLayout {
    id: comparison

    property SessionViewModel session
    property BuilderModel builder
    // The field that adds a car, which takes the focus when the last message is let go.
    property Item addField
    readonly property var columns: builder ? builder.comparison : []
    // The adds that failed, each with its message until it is resolved, whatever other adds do.
    readonly property var problems: builder ? builder.comparisonProblems : []
    // The ids of cars crossed out, whose columns are shrinking away. Kept here rather than in the
    // columns, which are made anew whenever the comparison changes (a check-in, new terms): a
    // column made during the shrink shrinks too, and the car still goes.
    property var leaving: []
    // Where the message last let go stood in its list.
    property int dismissedAt: -1

    function leave(id) {
        if (!leaving.includes(id))
            leaving = leaving.concat([id])
    }

    // The control that takes the focus from a message let go: the cross of the message now in its
    // place, else the add field.
    function afterDismissal(messages) {
        const next = messages.itemAt(dismissedAt)
        return next ? next.cross : addField
    }

    function gone(id) {
        if (!leaving.includes(id))
            return
        leaving = leaving.filter((each) => each !== id)
        session.build.removeCompared(id)
    }

    // A car that left the list some other way is no longer leaving, should it be added again.
    onColumnsChanged: {
        const ids = columns.map((column) => column.id)
        if (leaving.some((id) => !ids.includes(id)))
            leaving = leaving.filter((id) => ids.includes(id))
    }

    spacing: Style.largeSpacing

    Card {
        objectName: "empty"
        visible: comparison.columns.length === 0

        ColumnLayout {
            Layout.fillWidth: true
            Layout.topMargin: 6
            Layout.bottomMargin: 6
            spacing: Style.spacing

            Icon {
                Layout.alignment: Qt.AlignHCenter
                name: "rectangle-split"
                size: 24
                color: Style.secondary
            }
            StyledText {
                Layout.fillWidth: true
                text: "Add two or three cars by reference, appointment id or stock id."
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                size: Style.callout
                color: Style.secondary
            }
            Repeated {
                id: lonelyMessages
                Layout.alignment: Qt.AlignHCenter
                visible: count > 0
                spacing: Style.spacing
                fill: false
                alignment: Qt.AlignHCenter
                model: comparison.columns.length === 0 ? comparison.problems : []
                // Inside the card's 20 points each side.
                ProblemLine { room: comparison.width - 40 }
            }
        }
    }

    Flickable {
        id: strip
        objectName: "columns"
        visible: comparison.columns.length > 0
        Layout.fillWidth: true
        implicitHeight: row.implicitHeight + 24
        contentWidth: row.implicitWidth
        contentHeight: height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        // Clipped only while it scrolls, so the cards' shadows show.
        clip: contentWidth > width
        C.ScrollBar.horizontal: C.ScrollBar { policy: strip.contentWidth > strip.width ? C.ScrollBar.AlwaysOn : C.ScrollBar.AlwaysOff }

        // The column the keyboard is in slides into view; the page around takes the page keys.
        ScrollFollow {
            flickable: strip
            pageKeys: false
        }

        Row {
            id: row
            y: 8
            spacing: 12

            Repeater {
                model: comparison.columns

                CompareColumn {
                    required property var modelData
                    objectName: "column"
                    column: modelData
                    leaving: comparison.leaving.includes(modelData.id)
                    onCrossed: (id) => comparison.leave(id)
                    onRemoved: (id) => comparison.gone(id)
                }
            }
        }
    }

    // With cars in the comparison, the failed adds under them.
    Repeated {
        id: messages
        visible: comparison.columns.length > 0 && comparison.problems.length > 0
        Layout.fillWidth: true
        spacing: Style.tightSpacing
        fill: false
        model: comparison.columns.length > 0 ? comparison.problems : []
        ProblemLine { }
    }

    // A message let go from the keyboard hands the focus on, as its list is made anew.
    FocusHandOver { from: lonelyMessages; to: () => comparison.afterDismissal(lonelyMessages) }
    FocusHandOver { from: messages; to: () => comparison.afterDismissal(messages) }

    // One failed add: its message, and a cross that lets it go.
    component ProblemLine: RowLayout {
        id: line
        required property var modelData
        required property int index
        readonly property Item cross: dismiss
        // The widest it may be; the message wraps within.
        property real room: comparison.width
        objectName: "comparisonProblem"
        spacing: Style.smallSpacing

        StyledText {
            objectName: "problemText"
            Layout.maximumWidth: line.room - dismiss.implicitWidth - line.spacing
            text: line.modelData.text
            wrapMode: Text.Wrap
            size: Style.body
            color: Style.warning
        }
        PlainButton {
            id: dismiss
            objectName: "dismiss"
            Accessible.name: "Dismiss the message about " + line.modelData.reference
            symbol: "xmark"
            fontSize: 9
            weight: Font.DemiBold
            color: Style.secondary
            padding: 3
            onClicked: {
                comparison.dismissedAt = line.index
                comparison.session.build.dismissComparisonProblem(line.modelData.reference)
            }
        }
    }
}
