import QtQuick
import QtQuick.Layouts
import Kestrove.Design

// How many seats are on, and how many of those people never opened Kestrove.
SeatCard {
    id: counts

    required property var seats

    padding: 18

    RowLayout {
        Layout.fillWidth: true
        spacing: 0

        Figure {
            objectName: "onFloor"
            value: counts.seats.onFloor
            label: "on"
            colour: Style.accent
        }
        Rectangle {
            Layout.preferredWidth: 1
            Layout.preferredHeight: 34
            color: Qt.rgba(Style.primary.r, Style.primary.g, Style.primary.b, 0.12)
        }
        Figure {
            objectName: "neverOpened"
            value: counts.seats.neverOpened
            label: "never opened it"
            colour: counts.seats.neverOpened >= 1 ? Style.warning : Style.secondary
        }
    }

    component Figure: ColumnLayout {
        property int value
        property string label
        property color colour
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        spacing: 3
        // Filling texts let the figure take its share of the row: a column is no wider than its
        // widest child allows.
        StyledText {
            objectName: "value"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: parent.value
            size: Style.largeTitle
            font.weight: Font.Medium
            color: parent.colour
        }
        StyledText {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: parent.label
            size: Style.footnote
            color: Style.secondary
        }
    }
}
