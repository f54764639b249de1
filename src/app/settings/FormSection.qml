import QtQuick
import QtQuick.Layouts
import Kestrove.Design

// One section of a grouped form: an optional header over a rounded group of rows, with an
// optional footer under it. Rows are the children; a hairline parts them.
ColumnLayout {
    id: section

    property string header
    property string footer
    default property alias rows: group.data

    Layout.fillWidth: true
    spacing: Style.smallSpacing

    StyledText {
        visible: section.header.length > 0
        Layout.leftMargin: 10
        text: section.header
        size: Style.body
        font.weight: Font.Medium
        color: Style.secondary
    }

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: group.implicitHeight + 4
        radius: 10
        color: Qt.rgba(Style.primary.r, Style.primary.g, Style.primary.b, Style.dark ? 0.06 : 0.035)
        border.width: 1
        border.color: Qt.rgba(Style.primary.r, Style.primary.g, Style.primary.b, 0.08)

        ColumnLayout {
            id: group
            x: 12
            y: 2
            width: parent.width - 24
            spacing: 0
        }
    }

    StyledText {
        visible: section.footer.length > 0
        Layout.fillWidth: true
        Layout.leftMargin: 10
        Layout.rightMargin: 10
        text: section.footer
        wrapMode: Text.Wrap
        size: Style.body
        color: Style.secondary
    }
}
