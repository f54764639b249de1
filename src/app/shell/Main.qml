import QtQuick
import QtQuick.Controls
import Kestrove.Design
import Kestrove.Settings
import Kestrove.Shell

// The one window: the sign-in gate around the main window, with the update card over it.
ApplicationWindow {
    id: window

    title: "Kestrove"
    minimumWidth: 620
    minimumHeight: 600
    width: 720
    height: 820
    visible: true
    // The main view paints the background, translucent unless a solid one is chosen.
    color: "transparent"
    // The accent tints the controls.
    palette.highlight: Style.accent

    // Every way of closing runs the one quit sequence, which hides the window once the open sheets
    // are committed and ends the process by its deadline.
    onClosing: (close) => {
        close.accepted = false
        KestroveApp.delegate.quit()
    }
    onVisibleChanged: if (visible) KestroveApp.windowShown(window)
    Component.onCompleted: {
        if (visible)
            KestroveApp.windowShown(window)
        // One turn later, so the window is on its screen.
        Qt.callLater(() => WindowSizer.place(window))
    }

    Shortcut {
        sequences: [StandardKey.Quit]
        context: Qt.ApplicationShortcut
        onActivated: KestroveApp.delegate.quit()
    }

    // The rep's own update check, over whatever the window shows.
    UpdateCheckDialog {
        check: KestroveApp.updateCheck
    }

    SignInGate {
        id: gate
        objectName: "gate"
        anchors.fill: parent
        seatSession: KestroveApp.seatSession
        content: Component {
            Item {
                ContentView {
                    objectName: "contentView"
                    anchors.fill: parent
                    session: KestroveApp.session
                }

                UpdateCorner {
                    objectName: "updateCorner"
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    updates: KestroveApp.quiet
                    install: () => KestroveApp.checkForUpdates()
                }
            }
        }
    }
}
