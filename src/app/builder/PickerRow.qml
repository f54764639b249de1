import QtQuick
import QtQuick.Layouts
import Kestrove.Design

// A titled row with a pop-up of priced choices; a note in its place when nothing is on offer, and
// "in the bundle" when the chosen cover already pays for it.
RowLayout {
    id: row

    property string title
    property var choices: []
    property var value: null
    property string empty
    property bool covered: false

    signal picked(var value)

    Layout.fillWidth: true
    spacing: Style.mediumSpacing

    StyledText {
        objectName: "title"
        Layout.preferredWidth: 92
        text: row.title
        elide: Text.ElideRight
        size: Style.callout
        color: row.covered ? Style.good : Style.primary
    }

    Row {
        objectName: "inTheBundle"
        visible: row.covered
        spacing: 5
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: "checkmark-circle"
            size: 11
            color: Style.good
        }
        StyledText {
            anchors.verticalCenter: parent.verticalCenter
            text: "in the bundle"
            size: Style.footnote
            color: Style.good
        }
    }

    StyledText {
        objectName: "empty"
        visible: !row.covered && row.choices.length === 0
        Layout.fillWidth: true
        text: row.empty
        wrapMode: Text.Wrap
        size: Style.footnote
        color: Style.secondary
    }

    PopUpPicker {
        objectName: "picker"
        title: row.title
        visible: !row.covered && row.choices.length > 0
        Layout.maximumWidth: 280
        Layout.preferredWidth: Math.min(implicitWidth, 280)
        fontSize: 12
        choices: row.choices
        value: row.value
        onPicked: (chosen) => row.picked(chosen)
    }

    Item { Layout.fillWidth: row.covered || row.choices.length > 0 }
}
