import QtQuick
import Kestrove.Design

Frame {
    title: "Menu button, open, with a divider"

    // The menu opens once the scene is in its window.
    Component.onCompleted: Qt.callLater(button.clicked)

    Column {
        spacing: 8

        MenuButton {
            id: button
            objectName: "menu-button"
            symbol: "ellipsis"
            symbolSize: 16
            color: Style.secondary
            entries: ["Mark as no show", "Attempting rebook", "", "Open the deal in HubSpot", "Open the listing"]
        }
        // Room for the open menu.
        Item { width: 240; height: 150 }
    }
}
