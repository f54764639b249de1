import QtQuick
import Kestrove.Design
import Kestrove.Dashboards

// The greeting row's floor button: how many are on the floor and, from 20 minutes, the longest
// unattended wait; it opens and closes the floor list.
PlainButton {
    id: button

    property FloorPanelModel model
    property bool open: false

    objectName: "floorButton"
    Accessible.name: "Floor: " + (model ? model.buttonText : "") + (model && model.waitPill.length > 0 ? ", " + model.waitPill : "")
    checked: open
    Accessible.checkable: true
    Accessible.checked: open
    help: "Everybody checked in and how long they have been there"
    leftPadding: 11
    rightPadding: 11
    topPadding: 6
    bottomPadding: 6

    background: Rectangle {
        radius: height / 2
        color: Qt.rgba(Style.primary.r, Style.primary.g, Style.primary.b, 0.05)
    }

    contentItem: Row {
        spacing: Style.smallSpacing

        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: "people-wave"
            size: 11
            color: Style.secondary
        }
        StyledText {
            objectName: "floorCount"
            anchors.verticalCenter: parent.verticalCenter
            text: button.model ? button.model.buttonText : ""
            decorative: true
            color: Style.secondary
            size: Style.body
            font.weight: Font.Medium
        }
        Rectangle {
            objectName: "waitPill"
            anchors.verticalCenter: parent.verticalCenter
            visible: button.model !== null && button.model.waitPill.length > 0
            width: wait.implicitWidth + 12
            height: wait.implicitHeight + 2
            radius: height / 2
            color: Qt.rgba(Style.recording.r, Style.recording.g, Style.recording.b, 0.15)

            StyledText {
                id: wait
                anchors.centerIn: parent
                text: button.model ? button.model.waitPill : ""
                decorative: true
                color: Style.recording
                size: Style.footnote
                font.weight: Font.DemiBold
            }
        }
        Icon {
            objectName: "floorChevron"
            anchors.verticalCenter: parent.verticalCenter
            name: "chevron-right"
            size: 9
            color: Style.tertiary
            rotation: button.open ? 90 : 0
            Behavior on rotation { NumberAnimation { duration: 220; easing.type: Easing.InOutQuad } }
        }
    }
}
