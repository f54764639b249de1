import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Kestrove.Design

// The sign-in card: one step, signing in with the work account through Google.
Rectangle {
    id: card

    // Why the backend ended the last seat, shown while no attempt has a problem of its own.
    property string notice
    // The problem of the last attempt; empty when it had none.
    property string problem
    // An attempt waits for the browser.
    property bool working: false
    // The build has a backend to sign in with; without one the button stays disabled.
    property bool available: true
    readonly property string problemLine: problem.length > 0 ? problem : notice

    signal googleClicked()
    signal cancelClicked()

    color: Style.page

    ColumnLayout {
        id: column
        anchors.centerIn: parent
        width: Math.min(320, card.width - 60)
        spacing: 14

        Text {
            text: "Kestrove"
            textFormat: Text.PlainText
            Layout.alignment: Qt.AlignHCenter
            Layout.bottomMargin: 6
            font.family: Style.fontFamily
            font.pixelSize: 26
            font.weight: Font.Light
            color: Style.primary
        }

        Text {
            text: "Sign in"
            textFormat: Text.PlainText
            Layout.alignment: Qt.AlignHCenter
            font.family: Style.fontFamily
            font.pixelSize: 15
            font.weight: Font.Medium
            color: Style.primary
        }

        Text {
            text: "With the work account you use for HubSpot."
            textFormat: Text.PlainText
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.family: Style.fontFamily
            font.pixelSize: 12
            color: Style.secondary
        }

        T.AbstractButton {
            id: google
            objectName: "googleButton"
            Layout.fillWidth: true
            implicitHeight: label.implicitHeight + 22
            enabled: !card.working && card.available
            focusPolicy: Qt.TabFocus
            Accessible.name: buttonText.text

            background: Rectangle {
                objectName: "googleFace"
                radius: 10
                color: Qt.rgba(Style.accent.r, Style.accent.g, Style.accent.b, card.working || !card.available ? 0.5 : 1)
            }

            Row {
                id: label
                anchors.centerIn: parent
                spacing: 8

                Icon {
                    name: "globe"
                    size: 14
                    color: "white"
                    anchors.verticalCenter: parent.verticalCenter
                }

                Text {
                    id: buttonText
                    objectName: "googleLabel"
                    text: card.working ? "Waiting for Google…" : "Continue with Google"
                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                    font.family: Style.fontFamily
                    font.pixelSize: 14
                    font.weight: Font.Medium
                    color: "white"
                }
            }

            HoverHandler {
                enabled: google.enabled
                cursorShape: Qt.PointingHandCursor
            }

            FocusRing {
                shown: google.visualFocus
                cornerRadius: 10
            }

            onClicked: card.googleClicked()
        }

        // The browser never says when the rep closes its tab: the rep can give up waiting.
        PlainButton {
            objectName: "cancelGoogle"
            visible: card.working
            Layout.alignment: Qt.AlignHCenter
            text: "Cancel"
            fontSize: 12
            link: true
            onClicked: card.cancelClicked()
        }

        Text {
            objectName: "problemLine"
            visible: card.problemLine.length > 0
            text: card.problemLine
            textFormat: Text.PlainText
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.family: Style.fontFamily
            font.pixelSize: 12
            color: Style.recording
        }

        Text {
            text: "Your manager adds your work email. Then this is the only step."
            textFormat: Text.PlainText
            Layout.fillWidth: true
            Layout.topMargin: 2
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.family: Style.fontFamily
            font.pixelSize: 11
            color: Style.tertiary
        }
    }
}
