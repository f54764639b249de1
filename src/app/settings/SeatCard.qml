import QtQuick
import QtQuick.Layouts
import Kestrove.Design

// The seats sheet's card: a thin material with a faint outline, holding its children in a column.
Rectangle {
    id: card

    property real padding: 16
    property real spacing: 12
    default property alias content: column.data

    Layout.fillWidth: true
    implicitHeight: column.implicitHeight + 2 * padding
    implicitWidth: column.implicitWidth + 2 * padding
    radius: 16
    color: Qt.rgba(Style.material.r, Style.material.g, Style.material.b, 0.7)
    border.width: 1
    border.color: Qt.rgba(Style.primary.r, Style.primary.g, Style.primary.b, 0.06)

    ColumnLayout {
        id: column
        x: card.padding
        y: card.padding
        width: card.width - 2 * card.padding
        spacing: card.spacing
    }
}
