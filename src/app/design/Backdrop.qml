import QtQuick
import QtQuick.Window
import Kestrove.Design

// The main window's glass. Linux desktops have no blur of what lies behind a window, so the glass
// is its counterpart here: while windowed, the page colour laid translucently over the desktop (the
// window must be created with an alpha channel and a transparent colour, and a compositor must be
// running for the desktop to show through); in full screen, where there is nothing behind to show,
// the page colour is opaque.
Rectangle {
    id: backdrop

    readonly property bool fullScreen: Window.window !== null && Window.window.visibility === Window.FullScreen
    readonly property real translucency: 0.86

    anchors.fill: parent
    color: fullScreen ? Style.page : Qt.rgba(Style.page.r, Style.page.g, Style.page.b, translucency)
}
