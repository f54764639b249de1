import QtQuick
import Kestrove.Design

// The main window's content.
Item {
    id: view

    Rectangle {
        anchors.fill: parent
        color: Style.page
    }
}
