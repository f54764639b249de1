import QtQuick
import Kestrove.Design

// The keyboard focus of a control: a 2-point accent line just outside its edge, following its
// corners. It fills `target` (its parent unless given) and shows only while `shown`.
Rectangle {
    id: ring

    property Item target: parent
    property bool shown: false
    // The corner radius of the control's own face.
    property real cornerRadius: 4
    // How far outside the edge the line runs.
    property real gap: 3

    objectName: "focusRing"
    visible: shown
    anchors.fill: target
    anchors.margins: -gap
    radius: cornerRadius > 0 ? cornerRadius + gap : 0
    z: 10
    color: "transparent"
    border.width: 2
    border.color: Style.accent
    antialiasing: true
}
