import QtQuick
import Kestrove.Design

// A figure whose new value slides up into place when it changes. The first figure it is given
// shows at once: only a change of a figure already there rolls. A screen reader reads the new
// figure at once, never a frame of the roll.
StyledText {
    id: figure

    // Off, a change shows at once.
    property bool rolls: true
    readonly property bool rolling: roll.running
    // How far below its place the figure is drawn now, for a copy of it drawn elsewhere.
    readonly property real offset: shift.y
    // The figure on show: empty until the first one is there.
    property string _shown: ""

    Component.onCompleted: _shown = text

    transform: Translate { id: shift }

    onTextChanged: {
        if (rolls && _shown !== "")
            roll.restart()
        _shown = text
    }

    ParallelAnimation {
        id: roll
        NumberAnimation { target: shift; property: "y"; from: 0.35 * figure.font.pixelSize; to: 0; duration: 220; easing.type: Easing.OutCubic }
        NumberAnimation { target: figure; property: "opacity"; from: 0.2; to: 1; duration: 220; easing.type: Easing.OutCubic }
    }
}
