import QtQuick
import QtQuick.Layouts
import Kestrove.Design
import Kestrove.Controller

// A desk action that failed: what happened, that nothing was lost, and the way to clear it.
Item {
    id: card

    required property SessionViewModel session
    // The failed desk state's message.
    property string message

    implicitWidth: 400
    implicitHeight: frame.implicitHeight

    Card {
        id: frame
        width: card.width
        tint: Style.warning

        RowLayout {
            Layout.fillWidth: true
            spacing: 12

            Icon {
                objectName: "symbol"
                Layout.alignment: Qt.AlignTop
                name: "exclamationmark-triangle"
                size: 18
                color: Style.warning
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                spacing: 4

                Text {
                    objectName: "title"
                    Layout.fillWidth: true
                    text: "That didn't finish"
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: Style.primary
                    font.family: Style.fontFamily
                    font.pixelSize: 16
                    font.weight: Font.DemiBold
                }
                Text {
                    objectName: "message"
                    Layout.fillWidth: true
                    text: card.message
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: Style.secondary
                    font.family: Style.fontFamily
                    font.pixelSize: 13
                }
                Text {
                    Layout.fillWidth: true
                    text: "The recording is still on this computer. Nothing has been deleted."
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: Style.secondary
                    font.family: Style.fontFamily
                    font.pixelSize: 12
                }
            }

            BorderedButton {
                objectName: "dismiss"
                Layout.alignment: Qt.AlignTop
                small: true
                text: "Dismiss"
                onClicked: card.session.reset()
            }
        }
    }
}
