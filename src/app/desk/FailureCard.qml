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
                spacing: Style.tightSpacing

                StyledText {
                    objectName: "title"
                    Layout.fillWidth: true
                    text: "That didn't finish"
                    wrapMode: Text.Wrap
                    color: Style.primary
                    size: 16
                    font.weight: Font.DemiBold
                }
                StyledText {
                    objectName: "message"
                    Layout.fillWidth: true
                    text: card.message
                    wrapMode: Text.Wrap
                    color: Style.secondary
                    size: Style.callout
                }
                StyledText {
                    Layout.fillWidth: true
                    text: "The recording is still on this computer. Nothing has been deleted."
                    wrapMode: Text.Wrap
                    color: Style.secondary
                    size: Style.body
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
