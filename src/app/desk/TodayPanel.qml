import QtQuick
import QtQuick.Layouts
import Kestrove.Design
import Kestrove.Controller
import Kestrove.Desk

// One line of the rep's filing so far: visits filed, being written, needing a deal and not filed,
// and the customer of the last visit filed; under it, why visits being written wait, when they do.
Item {
    id: panel

    required property SessionViewModel session

    readonly property real lineHeight: Math.max(line.implicitHeight, 16)

    implicitWidth: 400
    implicitHeight: lineHeight + (rules.waiting.length > 0 ? Style.smallSpacing + reason.implicitHeight : 0)

    TodayPanelModel {
        id: rules
        session: panel.session
    }

    RowLayout {
        id: line
        x: 4
        y: (panel.lineHeight - height) / 2
        width: panel.width - 8
        spacing: Style.largeSpacing

        Repeated {
            objectName: "tallies"
            horizontal: true
            spacing: Style.largeSpacing
            model: rules.tallies

            // Each tally is a button that can be pressed only where it opens something: the visits
            // that did not file open the sheet where they are tried again, as the header's pill does.
            PlainButton {
                id: tally
                required property var modelData
                objectName: "tally"
                enabled: modelData.opensUnplaced
                // Every tally keeps its look; a press shows on the one that opens.
                opacity: down ? 0.6 : 1
                help: modelData.help
                Accessible.role: enabled ? Accessible.Button : Accessible.StaticText
                Accessible.name: modelData.text
                contentItem: Row {
                    spacing: Style.smallSpacing

                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: tally.modelData.symbol
                        size: 12
                        color: Style[tally.modelData.tone]
                    }
                    StyledText {
                        anchors.verticalCenter: parent.verticalCenter
                        decorative: true
                        text: tally.modelData.text
                        color: Style.secondary
                        size: Style.body
                    }
                }
                onClicked: rules.showUnplaced()
            }
        }

        Item { Layout.fillWidth: true }

        StyledText {
            objectName: "last"
            visible: rules.last.length > 0
            Layout.maximumWidth: Math.max(60, panel.width / 2)
            text: rules.last
            elide: Text.ElideRight
            maximumLineCount: 1
            color: Style.secondary
            size: Style.body
        }
    }

    // The reasons as filing stored them, one a line. Never hidden, only empty: a screen reader
    // keeps what it first learnt of an item's place and whether it shows, and Qt tells it little
    // as one shows, so a reason shown after being hidden was never reached.
    StyledText {
        id: reason
        objectName: "waitingReason"
        x: 4
        y: panel.lineHeight + Style.smallSpacing
        width: panel.width - 8
        text: rules.waiting
        wrapMode: Text.Wrap
        color: Style.secondary
        size: Style.footnote
    }

    // A reader that is already running is told nothing of it as it shows: the reasons are said as
    // they come, wherever the keys stand.
    SpokenLine {
        id: reasonSaid
        text: rules.waiting
    }
    Connections {
        target: rules
        function onNewReasons() { reasonSaid.say() }
    }
}
