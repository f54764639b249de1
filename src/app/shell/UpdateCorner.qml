import QtQuick
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects as Effects
import Kestrove.Design
import Kestrove.Shell

// The card in the window's bottom trailing corner while a scheduled update waits to install. It
// takes no room while nothing waits. Its first entrance rises and fades in on a spring; later ones
// show at once in place.
Item {
    id: corner

    property QuietUpdates updates: null
    // What "Install" does: the rep's own update check.
    property var install: function() {}
    // The card has made its entrance; never reset while the corner lives.
    property bool showing: false
    readonly property bool present: updates !== null && updates.waiting !== ""

    // Seconds into the entrance spring while it runs.
    property real riseTime: 0
    readonly property real settle: Motion.settled(0.45, 0.8)
    readonly property real entrance: rise.running ? Motion.spring(riseTime, 0.45, 0.8) : (showing ? 1 : 0)

    implicitWidth: present ? card.implicitWidth + 32 : 0
    implicitHeight: present ? card.implicitHeight + 32 : 0

    NumberAnimation {
        id: rise
        target: corner
        property: "riseTime"
        from: 0
        to: corner.settle
        duration: Math.round(corner.settle * 1000)
    }

    function appear() {
        if (corner.showing)
            return
        corner.showing = true
        rise.restart()
    }

    onPresentChanged: if (present) appear()
    Component.onCompleted: if (present) appear()

    Item {
        id: card
        objectName: "updateCard"
        visible: corner.present
        x: 16
        y: 16 + 12 * (1 - corner.entrance)
        width: implicitWidth
        height: implicitHeight
        implicitWidth: row.implicitWidth + 26
        implicitHeight: row.implicitHeight + 20
        opacity: Math.min(1, Math.max(0, corner.entrance))

        layer.enabled: true
        layer.effect: Effects.DropShadow {
            transparentBorder: true
            color: Qt.rgba(0, 0, 0, 0.18)
            radius: 12
            samples: 25
            horizontalOffset: 0
            verticalOffset: 4
        }

        Rectangle {
            anchors.fill: parent
            radius: 12
            color: Style.surface
            border.width: 1
            border.color: Qt.rgba(Style.primary.r, Style.primary.g, Style.primary.b, 0.08)
        }

        RowLayout {
            id: row
            x: 13
            y: 10
            spacing: 9

            Rectangle {
                objectName: "dot"
                Layout.alignment: Qt.AlignVCenter
                width: 7
                height: 7
                radius: 3.5
                color: Style.accent
            }

            ColumnLayout {
                Layout.alignment: Qt.AlignVCenter
                spacing: 1
                StyledText {
                    objectName: "title"
                    text: corner.updates ? corner.updates.title : ""
                    size: Style.body
                    font.weight: Font.Medium
                    color: Style.primary
                }
                StyledText {
                    objectName: "subtitle"
                    text: "Installs when you next quit"
                    size: 10.5
                    color: Style.secondary
                }
            }

            PlainButton {
                objectName: "install"
                Layout.alignment: Qt.AlignVCenter
                text: "Install"
                fontSize: 11.5
                weight: Font.Medium
                color: Style.accent
                leftPadding: 10
                rightPadding: 10
                topPadding: 4
                bottomPadding: 4
                background: Rectangle {
                    radius: height / 2
                    color: Qt.rgba(Style.accent.r, Style.accent.g, Style.accent.b, 0.13)
                }
                onClicked: corner.install()
            }

            PlainButton {
                objectName: "close"
                Layout.alignment: Qt.AlignVCenter
                symbol: "xmark"
                symbolSize: 9
                color: Style.tertiary
                padding: 4
                Accessible.name: "Close"
                // The card goes; nothing else is told.
                onClicked: corner.updates.waiting = ""
            }
        }
    }
}
