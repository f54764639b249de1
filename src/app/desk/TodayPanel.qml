import QtQuick
import QtQuick.Layouts
import Kestrove.Design
import Kestrove.Controller
import Kestrove.Desk

// One line of the rep's filing so far: visits filed, being written and needing a deal, and the
// customer of the last visit filed.
Item {
    id: panel

    required property SessionViewModel session

    implicitWidth: 400
    implicitHeight: Math.max(line.implicitHeight, 16)

    TodayPanelModel {
        id: rules
        session: panel.session
    }

    RowLayout {
        id: line
        x: 4
        width: panel.width - 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: Style.largeSpacing

        Repeater {
            model: rules.tallies

            Row {
                required property var modelData
                objectName: "tally"
                spacing: Style.smallSpacing

                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: modelData.symbol
                    size: 12
                    color: Style[modelData.tone]
                }
                StyledText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: modelData.text
                    color: Style.secondary
                    size: Style.body
                }
            }
        }

        Item { Layout.fillWidth: true }

        StyledText {
            objectName: "last"
            visible: rules.last.length > 0
            Layout.maximumWidth: Math.max(60, panel.width / 2)
            text: rules.last
            elide: Text.ElideRight
            maximumLineCount: 1
            color: Style.secondary
            size: Style.body
        }
    }
}
