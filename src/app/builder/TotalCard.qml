import QtQuick
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects as Effects
import Kestrove.Design
import Kestrove.Builder

// The drive-away price, the repayments on it, what builds it up, and the finance footnote. It
// springs whenever the drive-away price changes; the figures it is made with show at once.
Card {
    id: card

    property BuilderModel builder
    readonly property var total: builder ? builder.total : ({})
    readonly property real driveAway: builder ? builder.driveAway : 0

    // Whether the card or its weekly figure is still moving.
    readonly property bool rolling: spring.running || roll.running
    property bool _ready: false

    tint: Style.accent
    transformOrigin: Item.Center
    Component.onCompleted: _ready = true
    onDriveAwayChanged: if (_ready) spring.restart()

    SequentialAnimation {
        id: spring
        NumberAnimation { target: card; property: "scale"; to: 1.012; duration: 90; easing.type: Easing.OutQuad }
        NumberAnimation { target: card; property: "scale"; to: 1; duration: 160; easing.type: Easing.OutBack }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: Style.sectionSpacing

        ColumnLayout {
            spacing: 0

            StyledText {
                text: "PER WEEK"
                size: Style.caption
                font.weight: Font.DemiBold
                font.letterSpacing: 1.2
                color: Style.secondary
            }

            Row {
                spacing: 3

                // The weekly figure in the accent's gradient; the new figure slides up into place.
                // A screen reader reads it from the gradient, what is drawn; the text the gradient
                // draws from is hidden.
                Item {
                    id: weekly
                    implicitWidth: weeklyText.implicitWidth
                    implicitHeight: weeklyText.implicitHeight
                    baselineOffset: weeklyText.baselineOffset

                    StyledText {
                        id: weeklyText
                        objectName: "weekly"
                        visible: false
                        decorative: true
                        text: card.total.weekly ?? ""
                        size: 48
                        font.weight: Font.Bold
                        onTextChanged: if (card._ready) roll.restart()
                    }

                    Effects.LinearGradient {
                        id: weeklyFill
                        anchors.fill: weeklyText
                        source: weeklyText
                        Accessible.role: Accessible.StaticText
                        Accessible.name: weeklyText.text
                        start: Qt.point(0, 0)
                        end: Qt.point(0, height)
                        gradient: Gradient {
                            GradientStop { position: 0; color: Style.accent }
                            GradientStop { position: 1; color: Style.inHouse }
                        }
                        transform: Translate { id: shift }
                    }

                    ParallelAnimation {
                        id: roll
                        NumberAnimation { target: shift; property: "y"; from: 16; to: 0; duration: 220; easing.type: Easing.OutCubic }
                        NumberAnimation { target: weeklyFill; property: "opacity"; from: 0.2; to: 1; duration: 220; easing.type: Easing.OutCubic }
                    }
                }

                StyledText {
                    anchors.baseline: weekly.baseline
                    text: "/wk"
                    size: Style.subheadline
                    font.weight: Font.Medium
                    color: Style.secondary
                }
            }

            StyledText {
                objectName: "monthly"
                text: card.total.monthly ?? ""
                size: Style.body
                color: Style.secondary
            }
        }

        Rectangle {
            implicitWidth: 1
            implicitHeight: 54
            color: Style.quaternary
        }

        ColumnLayout {
            spacing: 1
            StyledText {
                text: "DRIVE AWAY"
                size: Style.caption
                font.weight: Font.DemiBold
                font.letterSpacing: 1.2
                color: Style.secondary
            }
            RollingText {
                objectName: "driveAway"
                text: card.total.driveAway ?? ""
                size: 23
                font.weight: Font.DemiBold
                color: Style.primary
            }
        }

        Item { Layout.fillWidth: true }
    }

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: 1
        color: Style.quaternary
        opacity: 0.4
    }

    // By position, so a row lives through a change of the figures: a screen reader is told the
    // figures that changed, not every row made anew.
    Repeated {
        objectName: "buildUp"
        Layout.fillWidth: true
        spacing: Style.tightSpacing
        model: (card.total.rows ?? []).length
        AmountRow {
            required property int index
            row: card.total.rows?.[index] ?? ({})
        }
    }

    StyledText {
        objectName: "footnote"
        Layout.fillWidth: true
        text: card.total.footnote ?? ""
        wrapMode: Text.Wrap
        size: Style.caption
        color: Style.secondary
    }
}
