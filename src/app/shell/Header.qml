import QtQuick
import QtQuick.Layouts
import QtQuick.Controls as C
import Qt5Compat.GraphicalEffects as Effects
import Kestrove.Controller
import Kestrove.Design
import Kestrove.Desk
import Kestrove.Shell

// The strip across the top of the main window: the brand for the rep's showroom, the rep's name,
// one status area (the recording, the readiness or the visit queue), the bell of value-added
// products that came off deals, the walk-up button, settings and the menu.
Item {
    id: header

    required property SessionViewModel session
    // The main window: `showingSettings` and `showingLosses` are set on it.
    property var contentView: null

    readonly property alias model: model
    // The loss popover shows while the main window says so.
    readonly property bool showingLosses: contentView ? contentView.showingLosses === true : false

    implicitHeight: row.implicitHeight + 20

    HeaderModel {
        id: model
        session: header.session
        seatSession: header.contentView && header.contentView.seatSession ? header.contentView.seatSession : null
    }

    function setLosses(shown) {
        if (contentView)
            contentView.showingLosses = shown
    }

    Rectangle {
        objectName: "background"
        anchors.fill: parent
        color: model.solidChrome ? Style.chrome : Style.material
    }

    // "Walk up" starts the walk-up away from the keys, which stay on it: the new customer's chip
    // is said.
    SpokenLine {
        id: walkedUp
        text: customers.currentName
    }
    CustomerStripModel {
        id: customers
        session: header.session
    }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 22
        anchors.rightMargin: 22
        anchors.topMargin: 10
        anchors.bottomMargin: 10
        spacing: 11

        Item {
            id: brand
            objectName: "brand"
            Layout.alignment: Qt.AlignVCenter
            // The artwork's width at the brand's height (only the height of its source is set, so
            // its width comes from the loaded image). In a narrow window it gives way, down to a
            // square, before the buttons at the end are pushed out of the window.
            implicitWidth: mark.implicitHeight > 0 ? 95 * mark.implicitWidth / mark.implicitHeight : 95
            implicitHeight: 95
            Layout.fillWidth: true
            Layout.preferredWidth: implicitWidth
            Layout.maximumWidth: implicitWidth
            Layout.minimumWidth: Math.min(95, implicitWidth)
            Accessible.role: Accessible.Graphic
            Accessible.name: model.brandText

            Image {
                id: mark
                objectName: "mark"
                anchors.fill: parent
                source: "brand/" + model.mark + ".svg"
                sourceSize.height: 95 * 2
                fillMode: Image.PreserveAspectFit
                smooth: true
                layer.enabled: true
                layer.effect: Effects.DropShadow {
                    transparentBorder: true
                    color: Qt.rgba(0, 0, 0, 0.16)
                    radius: 7
                    samples: 15
                    horizontalOffset: 0
                    verticalOffset: 2
                }
            }

            HelpTip { text: model.brandText }
        }

        StyledText {
            objectName: "repName"
            visible: model.repName.length > 0
            Layout.alignment: Qt.AlignVCenter
            // Elided first when the row is short.
            Layout.fillWidth: true
            Layout.preferredWidth: implicitWidth
            Layout.maximumWidth: Math.min(180, implicitWidth)
            Layout.minimumWidth: 0
            text: model.repName
            elide: Text.ElideRight
            size: Style.body
            color: Style.secondary
        }

        Item {
            Layout.fillWidth: true
        }

        // The recording form keeps its whole size and fades in and out.
        Row {
            id: recordingForm
            objectName: "recordingForm"
            Layout.alignment: Qt.AlignVCenter
            Layout.minimumWidth: implicitWidth
            Layout.preferredWidth: shown ? implicitWidth : 0
            spacing: 11
            readonly property bool shown: model.status === "recording"
            visible: opacity > 0
            opacity: shown ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 250; easing.type: Easing.InOutQuad } }

            StatusPill {
                objectName: "recordingPill"
                anchors.verticalCenter: parent.verticalCenter
                text: model.recordingText
                colour: model.recordingColour
                pulses: model.recordingPulses
            }

            StyledText {
                objectName: "clock"
                anchors.verticalCenter: parent.verticalCenter
                text: Clock.text(model.timeWithCurrent)
                mono: true
                size: Style.callout
                font.weight: Font.Medium
                color: Style.secondary
            }

            LevelBars {
                anchors.verticalCenter: parent.verticalCenter
                level: model.level
                colour: Style.recording
                bars: 16
            }
        }

        StatusPill {
            objectName: "readinessPill"
            visible: model.status === "readiness"
            Layout.alignment: Qt.AlignVCenter
            text: model.readinessText
            colour: model.readinessColour
        }

        PlainButton {
            id: queueButton
            objectName: "queuePill"
            visible: model.status === "queue"
            Layout.alignment: Qt.AlignVCenter
            enabled: model.queueEnabled
            // The pill keeps its colour: a disabled pill only has nothing to open.
            opacity: down ? 0.6 : 1
            help: "Recordings still waiting for a deal"
            Accessible.name: model.queueText
            contentItem: StatusPill {
                text: model.queueText
                decorative: true
                colour: model.queueColour
                pulses: model.queuePulses
            }
            onClicked: model.showUnplaced()
        }

        PlainButton {
            id: bell
            objectName: "bell"
            visible: model.showsBell
            Layout.alignment: Qt.AlignVCenter
            padding: 6
            help: "Money worth chasing — something you sold came off a deal"
            Accessible.name: "Money worth chasing"
            contentItem: Item {
                implicitWidth: 13
                implicitHeight: 13

                Icon {
                    id: bellSymbol
                    anchors.centerIn: parent
                    name: "bell"
                    size: 13
                    color: Style.recording
                    SequentialAnimation on opacity {
                        running: bellSymbol.visible && Motion.animating
                        loops: Animation.Infinite
                        NumberAnimation { from: 1; to: 0.45; duration: 700; easing.type: Easing.InOutQuad }
                        NumberAnimation { from: 0.45; to: 1; duration: 700; easing.type: Easing.InOutQuad }
                    }
                }

                Rectangle {
                    objectName: "badge"
                    visible: model.badge.length > 0
                    x: parent.width - width / 2 + 3
                    y: -height / 2 - 1
                    width: Math.max(height, badgeText.implicitWidth + 8)
                    height: badgeText.implicitHeight + 2
                    radius: height / 2
                    color: Style.recording

                    StyledText {
                        id: badgeText
                        anchors.centerIn: parent
                        text: model.badge
                        size: Style.micro
                        font.bold: true
                        color: "white"
                    }
                }
            }
            onClicked: header.setLosses(!header.showingLosses)

            Popover {
                objectName: "lossPopover"
                anchor: bell
                shown: header.showingLosses && bell.visible
                padding: 16
                width: 460
                onDismissed: header.setLosses(false)
                background: Rectangle {
                    radius: 12
                    color: Style.page
                    border.width: 1
                    border.color: Qt.rgba(Style.primary.r, Style.primary.g, Style.primary.b, 0.08)
                }

                ColumnLayout {
                    width: 460 - 32
                    spacing: Style.mediumSpacing

                    StyledText {
                        text: "Worth a call"
                        size: Style.subheadline
                        font.weight: Font.DemiBold
                        color: Style.primary
                    }

                    StyledText {
                        text: "Click one to open the deal."
                        size: Style.body
                        color: Style.secondary
                    }

                    Repeated {
                        Layout.fillWidth: true
                        visible: count > 0
                        spacing: Style.mediumSpacing
                        model: header.model.vasLosses
                        delegate: VASLossCard {
                            required property var modelData
                            session: header.session
                            loss: modelData
                        }
                    }
                }
            }
        }

        PlainButton {
            objectName: "walkUp"
            Layout.alignment: Qt.AlignVCenter
            leftPadding: 9
            rightPadding: 9
            topPadding: 5
            bottomPadding: 5
            help: "Records straight away for someone not in the system. You attach the deal later."
            Accessible.name: "Walk up"
            background: Rectangle {
                radius: height / 2
                color: Qt.rgba(Style.accent.r, Style.accent.g, Style.accent.b, 0.11)
            }
            contentItem: Row {
                spacing: 5
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "plus"
                    size: 11
                    color: Style.accent
                }
                StyledText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Walk up"
                    decorative: true
                    size: Style.body
                    font.weight: Font.Medium
                    color: Style.accent
                }
            }
            onClicked: if (header.session.addCustomer("", true)) walkedUp.say()
        }

        PlainButton {
            objectName: "settings"
            Layout.alignment: Qt.AlignVCenter
            padding: 6
            symbol: "gear"
            symbolSize: 13.5
            color: Style.secondary
            help: "Settings"
            Accessible.name: "Settings"
            onClicked: if (header.contentView) header.contentView.showingSettings = true
        }

        // Linux has no application menu bar: the menu command lives here.
        MenuButton {
            objectName: "menu"
            Layout.alignment: Qt.AlignVCenter
            padding: 6
            symbol: "ellipsis"
            symbolSize: 13.5
            color: Style.secondary
            Accessible.name: "Menu"

            C.Action {
                text: "Check for Updates…"
                onTriggered: KestroveApp.checkForUpdates()
            }
        }
    }
}
