import QtQuick
import QtQuick.Layouts
import Kestrove.Design

// The heading of a pay card: its symbol and title, and a note at the far end.
RowLayout {
    property alias symbol: headerIcon.name
    property alias title: headerTitle.text
    property alias subtitle: headerSubtitle.text
    spacing: Style.smallSpacing
    Icon {
        id: headerIcon
        size: 15
        color: Style.primary
    }
    StyledText {
        id: headerTitle
        color: Style.primary
        size: Style.headline
        font.weight: Font.DemiBold
    }
    Item { Layout.fillWidth: true }
    StyledText {
        id: headerSubtitle
        color: Style.secondary
        size: Style.footnote
        font.weight: Font.Medium
    }
}
