import QtQuick
import Kestrove.Design
import Kestrove.Controller
import Kestrove.Desk

// The head of the record page: the record button, the pause control, what the desk is doing, the
// live check-in, the places to type a deal reference and the sales promise. Everything shown is
// the controller's; every action is one call on it.
Item {
    id: panel

    required property SessionViewModel session
    // The record button: where the keys go back to once the visit they acted on has gone.
    readonly property Item recordButton: record

    implicitWidth: 400
    implicitHeight: column.implicitHeight + 14

    RecordPanelModel {
        id: rules
        session: panel.session
    }

    // The panel's parts spring into place as recording starts or stops.
    Column {
        id: column
        width: panel.width
        spacing: 24

        // A move that interrupts a part's fade-in finishes the fade, or the part stays faint.
        move: Transition {
            NumberAnimation { property: "y"; duration: 380; easing.type: Easing.OutBack; easing.overshoot: 0.5 }
            NumberAnimation { property: "opacity"; to: 1; duration: 380; easing.type: Easing.OutCubic }
        }
        add: Transition {
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 380; easing.type: Easing.OutCubic }
        }

        Item {
            width: parent.width
            height: record.height + 18

            RecordButton {
                id: record
                objectName: "recordButton"
                y: 18
                anchors.horizontalCenter: parent.horizontalCenter
                isRecording: rules.isRecording
                level: rules.level
                onClicked: panel.session.toggleRecording()
            }
        }

        PlainButton {
            id: pause
            objectName: "pauseButton"
            visible: rules.showsPause
            anchors.horizontalCenter: parent.horizontalCenter
            text: rules.pauseText
            symbol: rules.pauseSymbol
            help: rules.pauseHelp
            color: Style[rules.pauseTone]
            fontSize: 12.5
            symbolSize: 11
            weight: Font.Medium
            spacing: 7
            leftPadding: 14
            rightPadding: 14
            topPadding: 8
            bottomPadding: 8
            background: Rectangle {
                radius: height / 2
                antialiasing: true
                color: pause.color
                opacity: 0.12
            }
            onClicked: panel.session.togglePause()
        }

        Column {
            width: parent.width
            spacing: 7

            StyledText {
                id: headline
                objectName: "headline"
                width: parent.width
                height: 38
                text: rules.headline
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
                maximumLineCount: 1
                color: Style.primary
                size: 30
                font.weight: Font.Normal

                Behavior on text {
                    SequentialAnimation {
                        NumberAnimation { target: headline; property: "opacity"; to: 0; duration: 110; easing.type: Easing.InQuad }
                        PropertyAction { }
                        NumberAnimation { target: headline; property: "opacity"; to: 1; duration: 170; easing.type: Easing.OutQuad }
                    }
                }
            }

            StyledText {
                objectName: "instruction"
                width: Math.min(360, parent.width)
                height: Math.max(34, implicitHeight)
                anchors.horizontalCenter: parent.horizontalCenter
                text: rules.instruction
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignTop
                wrapMode: Text.Wrap
                color: Style.secondary
                size: Style.subheadline
            }
        }

        // The live check-in: it fades in and out, and keeps its last text while it fades out. The
        // fade is its own, inside a slot that the column places while the badge shows or fades.
        Item {
            id: badgeSlot
            // Faded only when it comes or goes: the rules announce every change of the desk.
            readonly property bool shown: rules.showsBadge
            onShownChanged: {
                fade.to = shown ? 1 : 0
                fade.restart()
            }
            visible: shown || fade.running
            width: parent.width
            height: badge.height

            NumberAnimation {
                id: fade
                target: badge
                property: "opacity"
                duration: 200
                easing.type: Easing.InOutQuad
            }

            Rectangle {
                id: badge
                objectName: "checkInBadge"
                property string shownText
                property string symbol: rules.badgeSymbol
                property color tone: Style[rules.badgeTone]
                opacity: 0
                Component.onCompleted: opacity = badgeSlot.shown ? 1 : 0
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(badgeRow.implicitWidth + 26, parent.width)
                height: badgeRow.implicitHeight + 16
                radius: height / 2
                antialiasing: true
                color: Qt.rgba(tone.r, tone.g, tone.b, 0.12)

                Behavior on tone { ColorAnimation { duration: 200; easing.type: Easing.InOutQuad } }

                Binding on shownText {
                    when: rules.showsBadge
                    value: rules.badgeText
                    restoreMode: Binding.RestoreNone
                }

                Row {
                    id: badgeRow
                    anchors.centerIn: parent
                    spacing: Style.spacing

                    Icon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: badge.symbol
                        size: 13
                        color: badge.tone
                    }
                    StyledText {
                        id: badgeText
                        objectName: "checkInText"
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(implicitWidth, badgeSlot.width - 26 - 21)
                        text: badge.shownText
                        elide: Text.ElideRight
                        color: badge.tone
                        size: Style.callout
                        font.weight: Font.Medium

                        Behavior on text {
                            SequentialAnimation {
                                NumberAnimation { target: badgeText; property: "opacity"; to: 0.2; duration: 100; easing.type: Easing.InOutQuad }
                                PropertyAction { }
                                NumberAnimation { target: badgeText; property: "opacity"; to: 1; duration: 100; easing.type: Easing.InOutQuad }
                            }
                        }
                    }
                }
            }
        }

        // While recording with no deal yet: the reference, typed or said.
        Rectangle {
            id: whichDeal
            objectName: "whichDeal"
            visible: rules.showsWhichDeal
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(360, parent.width)
            height: whichDealColumn.implicitHeight + 24
            radius: 13
            antialiasing: true
            color: Qt.rgba(Style.accent.r, Style.accent.g, Style.accent.b, 0.09)
            border.width: 1
            border.color: Qt.rgba(Style.accent.r, Style.accent.g, Style.accent.b, 0.28)

            function attach() {
                panel.session.tasks.attachTypedReference()
            }

            Column {
                id: whichDealColumn
                x: 14
                y: 12
                width: parent.width - 28
                spacing: Style.spacing

                StyledText {
                    objectName: "prompt"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: rules.prompt
                    color: Style.accent
                    size: Style.body
                    font.weight: Font.Medium
                }

                Row {
                    width: parent.width
                    spacing: Style.spacing

                    FieldBox {
                        id: liveReference
                        objectName: "liveReference"
                        label: "Deal reference to check in"
                        width: parent.width - checkIn.width - parent.spacing
                        anchors.verticalCenter: parent.verticalCenter
                        text: rules.liveReference
                        placeholder: "Type the deal reference"
                        fontSize: 13.5
                        weight: Font.Medium
                        mono: true
                        fillOpacity: 0.3
                        focusedFillOpacity: 0.45
                        radius: 10
                        horizontalPadding: 12
                        verticalPadding: 9
                        onEdited: (text) => rules.liveReference = text
                        onAccepted: whichDeal.attach()
                    }

                    BorderedButton {
                        id: checkIn
                        objectName: "checkInButton"
                        anchors.verticalCenter: parent.verticalCenter
                        prominent: true
                        text: "Check in"
                        enabled: rules.canCheckIn
                        onClicked: whichDeal.attach()
                    }
                }
            }
        }

        // Checked in from the keyboard, the box goes: the promise, the visit's next step, takes
        // the focus rather than the window's top.
        FocusHandOver { from: whichDeal; to: promiseField }

        // Before recording: the reference the next visit starts with.
        Column {
            objectName: "dealReferenceEntry"
            visible: rules.showsEntry
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(340, parent.width)
            spacing: Style.spacing

            FieldLabel {
                width: parent.width
                text: "Deal reference"
            }

            UnderlinedField {
                objectName: "manualEntry"
                label: "Deal reference to check in"
                width: parent.width
                text: rules.manualEntry
                placeholder: "e.g. LFCYDJ"
                fontSize: 17
                weight: Font.Medium
                mono: true
                verticalPadding: 9
                onEdited: (text) => rules.manualEntry = text
            }

            StyledText {
                width: parent.width
                text: "Type it and they're checked in the moment you hit record."
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: Style.secondary
                size: Style.body
            }
        }

        // While recording: what the rep promised, and what keeps visits from filing.
        Column {
            objectName: "salesPromise"
            visible: rules.showsPromise
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(340, parent.width)
            spacing: Style.spacing

            FieldLabel {
                width: parent.width
                text: "Sales promise"
            }

            UnderlinedField {
                id: promiseField
                objectName: "promiseField"
                label: "Sales promise"
                width: parent.width
                text: rules.salesPromise
                placeholder: "Full tank, tint before pickup…"
                fontSize: 13.5
                minLines: 1
                maxLines: 3
                verticalPadding: 8
                onEdited: (text) => rules.salesPromise = text
            }

            StyledText {
                width: parent.width
                text: "Goes to the top of the note and into HubSpot's own field."
                wrapMode: Text.Wrap
                color: Style.secondary
                size: Style.body
            }
        }

        Rectangle {
            objectName: "setupProblem"
            visible: rules.showsProblem
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(340, parent.width)
            height: problemRow.implicitHeight + 18
            radius: 10
            antialiasing: true
            color: Qt.rgba(Style.warning.r, Style.warning.g, Style.warning.b, 0.12)

            Row {
                id: problemRow
                x: 13
                y: 9
                width: parent.width - 26
                spacing: Style.spacing

                Icon {
                    y: 1
                    name: "exclamationmark-triangle"
                    size: 12
                    color: Style.warning
                }
                StyledText {
                    objectName: "problemText"
                    width: parent.width - 20
                    text: rules.problem
                    wrapMode: Text.Wrap
                    color: Style.warning
                    size: Style.body
                }
            }
        }
    }
}
