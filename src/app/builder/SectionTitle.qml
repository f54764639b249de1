import QtQuick
import QtQuick.Layouts
import Kestrove.Design

// The heading of a builder section.
StyledText {
    Layout.fillWidth: true
    size: Style.headline
    font.weight: Font.DemiBold
    color: Style.primary
}
