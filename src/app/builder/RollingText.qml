import QtQuick
import Kestrove.Design

// A figure whose new value slides up into place when it changes.
Text {
    id: figure

    textFormat: Text.PlainText
    transform: Translate { id: shift }

    onTextChanged: roll.restart()

    ParallelAnimation {
        id: roll
        NumberAnimation { target: shift; property: "y"; from: 0.35 * figure.font.pixelSize; to: 0; duration: 220; easing.type: Easing.OutCubic }
        NumberAnimation { target: figure; property: "opacity"; from: 0.2; to: 1; duration: 220; easing.type: Easing.OutCubic }
    }
}
