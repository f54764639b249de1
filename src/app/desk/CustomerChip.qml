import QtQuick
import Kestrove.Design
import Kestrove.Controller

// One customer at the desk: avatar, name, whether they are being recorded or how long they have
// talked so far, and the mark that ends their visit. A click on a parked chip records them.
Item {
    id: chip

    required property SessionViewModel session
    property var customerID
    property string title
    // What a screen reader hears for the customer, told from every other chip: the title, with
    // their visit's words where another chip has the same title.
    property string heard: title
    property string initials
    property string status
    property bool isCurrent: false
    property string finishHelp
    // The control that takes the keys when the customer is finished from the keys.
    property var afterFinish: () => null
    readonly property bool hovering: hover.hovered
    // What the keyboard stops at: the chip's own button, named for the customer.
    readonly property Item control: switcher

    // 0 parked, 1 being recorded: the colours change over together.
    property real current: isCurrent ? 1 : 0
    Behavior on current { SpringAnimation { spring: 4; damping: 0.45; epsilon: 0.01 } }

    function tone(alphaCurrent, alphaParked) {
        const a = Style.recording
        const b = Style.secondary
        const t = Math.max(0, Math.min(1, chip.current))
        return Qt.rgba(b.r + (a.r - b.r) * t, b.g + (a.g - b.g) * t, b.b + (a.b - b.b) * t,
            alphaParked + (alphaCurrent - alphaParked) * t)
    }

    implicitWidth: content.implicitWidth + 24
    implicitHeight: content.implicitHeight + 18
    width: implicitWidth
    height: implicitHeight

    HoverHandler { id: hover }

    // A click anywhere but on the finish mark records a parked customer.
    BareButton {
        id: switcher
        objectName: "switchTo"
        anchors.fill: parent
        focusPolicy: Qt.TabFocus
        checked: chip.isCurrent
        Accessible.checkable: true
        Accessible.checked: chip.isCurrent
        Accessible.name: chip.heard + ", " + chip.status
        onClicked: if (!chip.isCurrent) chip.session.switchTo(chip.customerID)

        background: Rectangle {
            objectName: "frame"
            radius: 12
            antialiasing: true
            color: chip.tone(0.06, 0.05)
            border.width: chip.current > 0.01 ? 1.5 : 0
            border.color: Qt.rgba(Style.recording.r, Style.recording.g, Style.recording.b, 0.35 * chip.current)
        }

        FocusRing {
            shown: switcher.visualFocus
            cornerRadius: 12
        }
    }

    Row {
        id: content
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: Style.mediumSpacing

        Rectangle {
            objectName: "avatar"
            anchors.verticalCenter: parent.verticalCenter
            width: 30
            height: 30
            radius: 15
            antialiasing: true
            color: chip.tone(0.15, 0.12)

            StyledText {
                objectName: "initials"
                decorative: true
                anchors.centerIn: parent
                visible: chip.initials.length > 0
                text: chip.initials
                color: chip.tone(1, 1)
                size: Style.footnote
                font.weight: Font.DemiBold
            }
            Icon {
                objectName: "walkUp"
                anchors.centerIn: parent
                visible: chip.initials.length === 0
                name: "figure-walk"
                size: 14
                color: chip.tone(1, 1)
            }
        }

        Column {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 1

            StyledText {
                objectName: "title"
                decorative: true
                text: chip.title
                maximumLineCount: 1
                color: Style.primary
                size: Style.callout
                font.weight: Font.DemiBold
            }
            Row {
                spacing: 5

                Rectangle {
                    visible: chip.isCurrent
                    anchors.verticalCenter: parent.verticalCenter
                    width: 5
                    height: 5
                    radius: 2.5
                    color: Style.recording
                }
                StyledText {
                    objectName: "status"
                    decorative: true
                    text: chip.status
                    color: chip.isCurrent ? Style.recording : Style.secondary
                    size: Style.footnote
                }
            }
        }

        PlainButton {
            id: finishButton
            objectName: "finish"
            Accessible.name: "Finish " + chip.heard
            anchors.verticalCenter: parent.verticalCenter
            symbol: "checkmark-circle"
            fontSize: 15
            color: chip.hovering ? Style.good : Style.tertiary
            help: chip.finishHelp
            onClicked: {
                // The chip goes with the customer: the keys go on to a named control, not the page.
                const keys = finishButton.activeFocus
                chip.session.finish(chip.customerID)
                const to = keys ? chip.afterFinish() : null
                if (to)
                    to.forceActiveFocus(Qt.TabFocusReason)
            }
        }
    }
}
