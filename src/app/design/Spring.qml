import QtQuick
import Kestrove.Design

// A spring as the design gives it, by its response (undamped period, seconds) and damping
// fraction; for a Behavior or a transition: `Behavior on x { Spring { response: 0.22 } }`.
NumberAnimation {
    property real response: 0.4
    property real damping: 0.85

    duration: Math.round(Motion.settled(response, damping) * 1000)
    easing: Motion.springCurve(response, damping)
}
