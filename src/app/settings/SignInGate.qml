import QtQuick
import Kestrove.Design
import Kestrove.Settings

// The root of the window: the wrapped content once a seat holder is signed in (built only then,
// so no screen exists before sign-in), the sign-in card while nobody is, and a blank page in the
// page colour while the seat session settles.
Item {
    id: gate

    // Builds what the gate wraps.
    property Component content
    // The seat session watched (the shared one unless a test gives its own).
    property alias seatSession: model.seatSession
    // How long an unsettled page waits before it shows the indicator, and the way out.
    property alias indicatorDelay: model.indicatorDelay
    property alias wayOutDelay: model.wayOutDelay
    property alias model: model
    // The web sign-in, one for as long as the gate lives.
    property alias google: google
    readonly property Item contentItem: contentLoader.item

    SignInGateModel { id: model }

    GoogleSignIn {
        id: google
        seatSession: model.seatSession
    }

    Rectangle {
        objectName: "blankPage"
        anchors.fill: parent
        visible: model.view === "blank"
        color: Style.page

        Column {
            objectName: "stalled"
            anchors.centerIn: parent
            width: Math.min(parent.width - 60, 320)
            spacing: Style.largeSpacing
            visible: model.waiting

            Spinner {
                objectName: "indicator"
                anchors.horizontalCenter: parent.horizontalCenter
                size: 28
            }

            StyledText {
                objectName: "unreachableText"
                visible: model.unreachable
                width: parent.width
                text: model.unreachableText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                size: Style.body
                color: Style.secondary
            }

            Row {
                visible: model.unreachable
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: Style.mediumSpacing

                // The design's buttons: a screen reader's press does what a click does.
                BorderedButton {
                    objectName: "tryAgain"
                    text: "Try again"
                    onClicked: model.tryAgain()
                }

                PlainButton {
                    objectName: "signOut"
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Sign out"
                    onClicked: model.signOut()
                }
            }
        }
    }

    Loader {
        objectName: "card"
        anchors.fill: parent
        active: model.view === "card"
        sourceComponent: SignInCard {
            notice: model.notice
            problem: google.problem
            working: google.working
            available: google.available
            onGoogleClicked: google.start()
            onCancelClicked: google.cancel()
        }
    }

    Loader {
        id: contentLoader
        objectName: "content"
        anchors.fill: parent
        active: model.view === "content"
        sourceComponent: gate.content
    }
}
