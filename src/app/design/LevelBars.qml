import QtQuick
import Kestrove.Design

// A row of thin bars that light up with the microphone level.
Row {
    id: meter

    property real level: -160
    property color colour: Style.recording
    property int bars: 10

    spacing: 2.5

    Repeater {
        model: Math.max(0, meter.bars)
        Rectangle {
            required property int index
            readonly property bool lit: Levels.barLit(index, meter.bars, meter.level)
            anchors.verticalCenter: parent.verticalCenter
            width: 2.5
            height: Levels.barHeight(index)
            radius: width / 2
            antialiasing: true
            color: lit ? meter.colour : Style.secondary
            opacity: lit ? 1 : 0.2
            Behavior on color { ColorAnimation { duration: 100; easing.type: Easing.OutQuad } }
            Behavior on opacity { NumberAnimation { duration: 100; easing.type: Easing.OutQuad } }
        }
    }
}
