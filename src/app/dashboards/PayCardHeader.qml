import QtQuick
import QtQuick.Layouts
import Kestrove.Design

// The heading of a pay card: its symbol and title, and a note at the far end.
RowLayout {
    property alias symbol: headerIcon.name
    property alias title: headerTitle.text
    property alias subtitle: headerSubtitle.text
    spacing: 6
    Icon {
        id: headerIcon
        size: 15
        color: Style.primary
    }
    Text {
        id: headerTitle
        textFormat: Text.PlainText
        color: Style.primary
        font.family: Style.fontFamily
        font.pixelSize: 15
        font.weight: Font.DemiBold
    }
    Item { Layout.fillWidth: true }
    Text {
        id: headerSubtitle
        textFormat: Text.PlainText
        color: Style.secondary
        font.family: Style.fontFamily
        font.pixelSize: 11
        font.weight: Font.Medium
    }
}
