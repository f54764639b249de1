import QtQuick
import QtQuick.Layouts
import Kestrove.Design
import Kestrove.Desk

// One candidate deal on a needs-a-deal card: its reference, whom it is for, its stage; a click
// picks it. The card names it for a screen reader, with the visit it is for.
BareButton {
    id: row

    // A DealRecord.
    required property var deal

    implicitWidth: line.implicitWidth + 26
    implicitHeight: line.implicitHeight + 26
    padding: 0
    focusPolicy: Qt.TabFocus

    background: Rectangle {
        radius: 11
        antialiasing: true
        color: hover.hovered ? Qt.rgba(Style.primary.r, Style.primary.g, Style.primary.b, 0.08)
                             : Qt.rgba(Style.primary.r, Style.primary.g, Style.primary.b, 0.05)
    }

    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }

    FocusRing {
        shown: row.visualFocus
        cornerRadius: 11
    }

    RowLayout {
        id: line
        x: 13
        y: 13
        width: row.width - 26
        spacing: 13

        Rectangle {
            objectName: "chip"
            implicitWidth: reference.implicitWidth + 18
            implicitHeight: reference.implicitHeight + 10
            radius: 7
            antialiasing: true
            color: Qt.rgba(Style.accent.r, Style.accent.g, Style.accent.b, 0.11)
            StyledText {
                id: reference
                anchors.centerIn: parent
                text: row.deal ? row.deal.reference : ""
                decorative: true
                mono: true
                size: Style.body
                font.weight: Font.Medium
                color: Style.accent
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: Style.hairSpacing
            StyledText {
                objectName: "name"
                Layout.fillWidth: true
                text: ResultTexts.dealName(row.deal)
                decorative: true
                wrapMode: Text.Wrap
                size: Style.subheadline
                font.weight: Font.DemiBold
                color: Style.primary
            }
            StyledText {
                objectName: "stage"
                Layout.fillWidth: true
                visible: row.deal !== undefined && row.deal.stage !== undefined
                text: visible ? row.deal.stage : ""
                wrapMode: Text.Wrap
                size: Style.body
                color: Style.secondary
            }
        }

        Icon {
            name: "chevron-right"
            size: 11
            color: Style.tertiary
        }
    }
}
