import QtQuick
import Kestrove.Design

Frame {
    title: "Wrapping row"

    Card {
        width: 420
        FlowRow {
            objectName: "flow"
            width: 380
            spacing: 8
            Repeater {
                model: ["Tint", "Floor mats", "GAP cover", "Paint protection", "Extended warranty",
                    "Service plan", "Roadside assist", "Plates"]
                StatusPill {
                    required property string modelData
                    required property int index
                    text: modelData
                    colour: index % 3 === 0 ? Style.good : (index % 3 === 1 ? Style.accent : Style.warning)
                }
            }
        }
    }
}
