import QtQuick
import QtQuick.Layouts
import Kestrove.Design

// The sheet is a window of its own, so its picture is of that window.
Frame {
    id: scene
    title: "Sheet"
    capture: sheet

    Sheet {
        id: sheet
        width: 480
        height: 560
        shown: true
        defaultButton: confirm

        ColumnLayout {
            anchors.fill: parent
            spacing: 0

            ColumnLayout {
                Layout.fillWidth: true
                Layout.margins: 26
                spacing: 3
                Text {
                    text: "Before this files"
                    font.family: Style.fontFamily
                    font.pixelSize: 20
                    color: Style.primary
                }
                Text {
                    text: "Thirty seconds now saves somebody reading a transcript later."
                    font.family: Style.fontFamily
                    font.pixelSize: 12
                    color: Style.secondary
                }
            }
            Rectangle { Layout.fillWidth: true; height: 1; color: Style.quaternary }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.margins: 26
                spacing: 9
                SegmentedPicker {
                    Layout.fillWidth: true
                    choices: ["Sold", "Still deciding", "No deal"]
                    value: "Still deciding"
                }
                UnderlinedField {
                    Layout.fillWidth: true
                    Layout.topMargin: 12
                    minLines: 4
                    maxLines: 4
                    placeholder: "Full tank, tint before pickup, rego sorted…"
                }
                PopUpPicker {
                    Layout.topMargin: 12
                    choices: ["Trade-in", "Discount"]
                    value: "Trade-in"
                }
                Item { Layout.fillHeight: true }
            }
            Rectangle { Layout.fillWidth: true; height: 1; color: Style.quaternary }

            RowLayout {
                Layout.fillWidth: true
                Layout.margins: 16
                Layout.leftMargin: 26
                Layout.rightMargin: 26
                PlainButton { text: "Nothing to add"; link: true }
                Item { Layout.fillWidth: true }
                // A caller's own face for its default button.
                PlainButton {
                    id: confirm
                    objectName: "default-button"
                    text: "Confirm"
                    color: "white"
                    weight: Font.Medium
                    leftPadding: 16
                    rightPadding: 16
                    topPadding: 7
                    bottomPadding: 7
                    background: Rectangle { radius: 7; color: Style.accent }
                }
            }
        }
    }
}
