import QtQuick
import Kestrove.Design
import Kestrove.Gallery

Frame {
    id: table
    title: "Colours"

    // Dark ink on a light swatch and white on a dark one, so every label can be read.
    function ink(swatch) {
        return 0.2126 * swatch.r + 0.7152 * swatch.g + 0.0722 * swatch.b > 0.5 ? Qt.rgba(0, 0, 0, 0.85) : "white"
    }

    // Every accent's four colours, as they read under this appearance; the live accent is the
    // one chosen in settings, so the table draws from the fixed rows.
    Column {
        spacing: 18

        Row {
            spacing: 14
            Repeater {
                model: Swatches.accentNames
                Column {
                    required property string modelData
                    spacing: 6
                    Caption { width: 120; text: parent.modelData }
                    Repeater {
                        model: ["accent", "accentDeep", "chrome", "page"]
                        Rectangle {
                            required property string modelData
                            width: 120
                            height: 34
                            radius: 8
                            border.width: 1
                            border.color: Style.quaternary
                            color: Swatches.accentColour(parent.modelData, modelData)
                            Text {
                                anchors.centerIn: parent
                                text: parent.modelData
                                font.family: Style.fontFamily
                                font.pixelSize: 11
                                color: table.ink(parent.color)
                            }
                        }
                    }
                }
            }
        }

        Row {
            spacing: 10
            Repeater {
                model: ["recording", "recordingDeep", "good", "delivered", "warning", "inHouse", "byoFinance"]
                Rectangle {
                    required property string modelData
                    width: 80
                    height: 34
                    radius: 8
                    color: Style[modelData]
                    Text {
                        anchors.centerIn: parent
                        text: parent.modelData
                        font.family: Style.fontFamily
                        font.pixelSize: 10
                        color: table.ink(parent.color)
                    }
                }
            }
        }
    }
}
