import QtQuick
import QtQuick.Templates as T

// A button that draws nothing of its own: what the design's buttons, and a screen's own button
// faces, are built on. A click, Space, and a screen reader's press or toggle (Qt Quick offers both
// on every button) do the same thing, once. Left to Qt Quick, the press answers that it acted and
// does nothing, and the toggle sets the check without what a click does.
T.AbstractButton {
    id: button

    Accessible.onPressAction: button.activate()
    Accessible.onToggleAction: button.activate()

    // What a click does: a checkable button changes its check first, except that a checked one of
    // an exclusive group stays checked; a disabled one does nothing.
    function activate() {
        if (!button.enabled)
            return
        if (button.checkable && !(button.checked && button.autoExclusive)) {
            button.toggle()
            button.toggled()
        }
        button.clicked()
    }
}
