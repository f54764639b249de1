import QtQuick
import QtQuick.Templates as T
import Qt5Compat.GraphicalEffects as Effects
import Kestrove.Design

// A panel in the window, under the button it belongs to, shown while `shown` is true. A click
// outside it or Escape closes it. However it closes (those, or `shown` turning false because its
// button went away), it reports `dismissed`, for the caller to clear what `shown` is bound to: a
// flag left set would open it again, unasked, when its button comes back. A click on its own
// button does not dismiss it, so the button can toggle it. Its children are its content, inset
// by `padding`.
T.Popup {
    id: popover

    // The button the popover hangs from.
    property Item anchor
    property bool shown: false

    signal dismissed()

    parent: anchor
    x: anchor ? (anchor.width - width) / 2 : 0
    y: anchor ? anchor.height + 6 : 0
    padding: 18
    margins: 8
    focus: true
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutsideParent
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding

    // Closed because `shown` turned false: the caller hears of it once that change has settled,
    // since clearing its flag inside it would re-enter the binding behind `shown`.
    property bool _closingForShown: false

    function follow() {
        if (shown && !visible && anchor) {
            open()
        } else if (!shown && visible) {
            _closingForShown = true
            close()
        }
    }

    function _dismissIfClosed() {
        if (!visible)
            dismissed()
    }

    onShownChanged: follow()
    onAnchorChanged: follow()
    Component.onCompleted: follow()
    onClosed: {
        if (_closingForShown) {
            _closingForShown = false
            Qt.callLater(_dismissIfClosed)
        } else {
            dismissed()
        }
    }

    background: Item {
        Rectangle {
            id: panel
            anchors.fill: parent
            radius: 12
            color: Style.surface
            border.width: 1
            border.color: Style.quaternary
            layer.enabled: true
            layer.effect: Effects.DropShadow {
                transparentBorder: true
                color: Qt.rgba(0, 0, 0, Style.dark ? 0.4 : 0.14)
                radius: 16
                samples: 33
                verticalOffset: 4
            }
        }
    }
}
