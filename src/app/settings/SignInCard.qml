import QtQuick
import QtQuick.Layouts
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
        spacing: Style.largeSpacing

        StyledText {
            text: "Kestrove"
            Layout.alignment: Qt.AlignHCenter
            Layout.bottomMargin: 6
            size: Style.largeTitle
            font.weight: Font.Light
            color: Style.primary
        }

        StyledText {
            text: "Sign in"
            Layout.alignment: Qt.AlignHCenter
            size: Style.headline
            font.weight: Font.Medium
            color: Style.primary
        }

        StyledText {
            text: "With the work account you use for HubSpot."
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            size: Style.body
            color: Style.secondary
        }

        BareButton {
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
                spacing: Style.spacing

                Icon {
                    name: "globe"
                    size: 14
                    color: "white"
                    anchors.verticalCenter: parent.verticalCenter
                }

                StyledText {
                    id: buttonText
                    objectName: "googleLabel"
                    decorative: true
                    text: card.working ? "Waiting for Google…" : "Continue with Google"
                    anchors.verticalCenter: parent.verticalCenter
                    size: Style.subheadline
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

        StyledText {
            objectName: "problemLine"
            visible: card.problemLine.length > 0
            text: card.problemLine
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            size: Style.body
            color: Style.recording
        }

        StyledText {
            text: "Your manager adds your work email. Then this is the only step."
            Layout.fillWidth: true
            Layout.topMargin: 2
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            size: Style.footnote
            color: Style.tertiary
        }
    }
}
