import QtQuick
import Kestrove.Design

// A thin linear progress bar: `value` (0…1) filled in `colour` over a faint track.
Rectangle {
    id: line

    property real value: 0
    property color colour: Style.accent

    implicitWidth: 200
    implicitHeight: 4
    radius: height / 2
    color: Style.quaternary
    Accessible.role: Accessible.ProgressBar

    Rectangle {
        objectName: "fill"
        width: line.width * Math.max(0, Math.min(1, line.value))
        height: line.height
        radius: line.radius
        color: line.colour
    }
}
