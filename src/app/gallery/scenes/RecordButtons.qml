import QtQuick
import Kestrove.Design

Frame {
    title: "Record button and level bars"

    Row {
        spacing: 8
        Repeater {
            model: [
                { name: "idle", recording: false, level: -160, caption: "Idle" },
                { name: "quiet", recording: true, level: -60, caption: "Recording, −60 dBFS" },
                { name: "talking", recording: true, level: -26, caption: "Recording, −26 dBFS" },
                { name: "loud", recording: true, level: 3, caption: "Recording, +3 dBFS" },
            ]
            Column {
                required property var modelData
                spacing: 10
                RecordButton {
                    objectName: "record-" + parent.modelData.name
                    isRecording: parent.modelData.recording
                    level: parent.modelData.level
                }
                LevelBars {
                    anchors.horizontalCenter: parent.horizontalCenter
                    bars: 18
                    level: parent.modelData.level
                    colour: parent.modelData.recording ? Style.recording : Style.accent
                }
                Caption {
                    width: 200
                    text: parent.modelData.caption
                }
            }
        }
    }
}
