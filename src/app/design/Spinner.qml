import QtQuick
import QtQuick.Shapes
import Kestrove.Design

// Something is loading: three quarters of a ring in the secondary colour, drawn whole at `size`
// in either appearance. It turns only while the screens move (Motion); held, it stays drawn, so a
// still picture of a loading screen shows it too. Hide it to take it away.
Item {
    id: spinner

    property real size: 16
    property color colour: Style.secondary

    readonly property real stroke: Math.max(1.5, size / 8)

    implicitWidth: size
    implicitHeight: size

    Accessible.role: Accessible.Indicator
    Accessible.name: "Loading"

    Shape {
        id: ring
        objectName: "ring"
        anchors.centerIn: parent
        width: spinner.size
        height: spinner.size
        // Smooth edges for a ring this small: multisampled on its own.
        layer.enabled: true
        layer.samples: 4
        layer.smooth: true

        ShapePath {
            strokeColor: spinner.colour
            strokeWidth: spinner.stroke
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: spinner.size / 2
                centerY: spinner.size / 2
                radiusX: (spinner.size - spinner.stroke) / 2
                radiusY: radiusX
                startAngle: 0
                sweepAngle: 270
            }
        }

        NumberAnimation on rotation {
            running: spinner.visible && Motion.animating
            from: 0
            to: 360
            duration: 900
            loops: Animation.Infinite
        }
    }
}
