import QtQuick
import Kestrove.Design

Frame {
    title: "Segmented and pop-up pickers"

    // The open menu is drawn once the scene is in its window.
    Component.onCompleted: Qt.callLater(open.menu.open)

    Row {
        spacing: 32

        Column {
            spacing: 14
            SegmentedPicker {
                width: 148
                choices: [{ label: "Single", value: false }, { label: "Compare", value: true }]
                value: false
            }
            SegmentedPicker {
                width: 215
                choices: ["QLD", "VIC", "NSW", "CEO"]
                value: "NSW"
            }
            SegmentedPicker {
                width: 260
                choices: [{ label: "One at a time", value: false }, { label: "Several at once", value: true }]
                value: true
                enabled: false
            }
            Caption { text: "Segmented: two, four, disabled" }
        }

        Column {
            spacing: 14
            PopUpPicker {
                choices: [{ label: "None", value: null }, { label: "3 years — $1199", value: 3 }, { label: "5 years — $1899", value: 5 }]
                value: 3
            }
            PopUpPicker {
                id: open
                objectName: "open-picker"
                choices: ["Work it out for me", "Brisbane North", "Gold Coast", "Sunshine Coast"]
                value: "Gold Coast"
            }
            Caption { text: "Pop-up: closed, open" }
            // Room for the open menu.
            Item { width: 1; height: 80 }
        }
    }
}
