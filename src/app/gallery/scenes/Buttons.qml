import QtQuick
import QtQuick.Controls as Controls
import Kestrove.Design

Frame {
    title: "Plain buttons, links, menu buttons and tips"

    Column {
        spacing: 22

        Row {
            spacing: 28
            Column {
                spacing: 8
                PlainButton { text: "Change" ; fontSize: 11; weight: Font.Medium; color: Style.accent }
                Caption { text: "Text" }
            }
            Column {
                spacing: 8
                PlainButton { symbol: "car"; text: "Listing"; fontSize: 11; symbolSize: 11 }
                Caption { text: "Symbol and text" }
            }
            Column {
                spacing: 8
                PlainButton { text: "Someone who isn't in HubSpot"; link: true; fontSize: 12 }
                Caption { text: "Link" }
            }
            Column {
                spacing: 8
                PlainButton { text: "Clear"; link: true; fontSize: 12; enabled: false }
                Caption { text: "Disabled" }
            }
        }

        Row {
            spacing: 28
            Column {
                spacing: 8
                MenuButton {
                    symbol: "ellipsis"
                    symbolSize: 16
                    color: Style.secondary
                    Controls.Action { text: "Open the deal in HubSpot" }
                }
                Caption { text: "Menu button" }
            }
            Column {
                spacing: 8
                MenuButton {
                    text: "Manager"
                    fontSize: 11
                    weight: Font.Medium
                    Controls.Action { text: "Make a rep" }
                }
                Caption { text: "Menu button, text" }
            }
            Column {
                spacing: 8
                PlainButton {
                    objectName: "tipped"
                    symbol: "seal-check"
                    symbolSize: 16
                    color: Style.good
                    padding: 5
                    HelpTip { text: "What does this deal pay me?"; pinned: true }
                }
                Caption { text: "Help tip" }
            }
        }

        // Room for the tip below its button.
        Item { width: 1; height: 24 }
    }
}
