import QtQuick
import QtWebEngine
import Kestrove.Shell

// A web tool in the embedded browser, on the profile both tools share. After each page of the
// tool's own site loads, the current car's appointment id is filled into its form.
WebEngineView {
    id: web

    property url address
    property var appointmentID

    readonly property ToolWebCoordinator coordinator: coordinator

    profile: ToolStore.profile
    settings.javascriptCanOpenWindows: true
    url: address

    ToolWebCoordinator {
        id: coordinator
        address: web.address
        appointmentID: web.appointmentID
        currentUrl: web.url
        onRunScript: (script) => web.runJavaScript(script, (result) => coordinator.reportFill(String(result)))
        onTimedOut: web.stop()
    }

    onLoadingChanged: (request) => {
        if (request.status === WebEngineView.LoadStartedStatus)
            coordinator.loadStarted()
        else
            coordinator.loadEnded(request.url, request.status === WebEngineView.LoadSucceededStatus)
    }

    // A page asking for a new window gets the address in this view, if it is a web address.
    onNewWindowRequested: (request) => {
        if (coordinator.opensInPlace(request.requestedUrl))
            web.url = request.requestedUrl
    }

    // Back and forward: Alt+Left/Right and the mouse's side buttons.
    Shortcut {
        sequences: [StandardKey.Back]
        onActivated: web.goBack()
    }
    Shortcut {
        sequences: [StandardKey.Forward]
        onActivated: web.goForward()
    }
    TapHandler {
        acceptedButtons: Qt.BackButton | Qt.ForwardButton
        onTapped: (point, button) => button === Qt.BackButton ? web.goBack() : web.goForward()
    }
}
