import QtQuick
import QtQuick.Layouts
import Kestrove.Design

// The banner that says why the month could not be read, with a way to try again.
Rectangle {
    id: banner

    // Why the month could not be read, or undefined.
    property var problem: undefined

    signal refresh()

    function fade(colour, amount) {
        return Qt.rgba(colour.r, colour.g, colour.b, colour.a * amount)
    }

    objectName: "problem"
    visible: banner.problem !== undefined
    Layout.fillWidth: true
    implicitHeight: problemRow.implicitHeight + 20
    radius: 11
    color: banner.fade(Style.quaternary, 0.3)

    RowLayout {
        id: problemRow
        x: 14
        width: parent.width - 28
        anchors.verticalCenter: parent.verticalCenter
        spacing: Style.spacing
        Icon {
            name: "info-circle"
            size: 12
            color: Style.secondary
        }
        StyledText {
            objectName: "problemText"
            Layout.fillWidth: true
            text: banner.problem !== undefined ? banner.problem : ""
            wrapMode: Text.Wrap
            color: Style.secondary
            size: Style.callout
        }
        PlainButton {
            objectName: "refresh"
            text: "Refresh"
            fontSize: 12
            weight: Font.Medium
            color: Style.accent
            onClicked: banner.refresh()
        }
    }
}
