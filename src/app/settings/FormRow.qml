import QtQuick
import QtQuick.Layouts
import Kestrove.Design

// A labelled row of a grouped form: the label on the leading side, with an optional symbol and a
// smaller second line, and the content (the children) on the trailing side.
Item {
    id: row

    property string title
    property string detail
    property string symbol
    property color symbolColor: Style.secondary
    // Whether the first line may be selected and copied.
    property bool selectable: false
    // A hairline above the row; the first row of its group has none.
    property bool divided: !parent || parent.children[0] !== row
    default property alias content: trailing.data

    Layout.fillWidth: true
    implicitHeight: Math.max(label.implicitHeight, trailing.implicitHeight) + 18

    Rectangle {
        visible: row.divided
        anchors.top: parent.top
        width: parent.width
        height: 1
        color: Qt.rgba(Style.primary.r, Style.primary.g, Style.primary.b, 0.08)
    }

    RowLayout {
        id: label
        anchors.left: parent.left
        anchors.right: trailing.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: Style.spacing

        Icon {
            visible: row.symbol.length > 0
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 1
            name: row.symbol
            size: 16
            color: row.symbolColor
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: Style.hairSpacing

            SelectableText {
                objectName: "rowTitle"
                Layout.fillWidth: true
                text: row.title
                selectByMouse: row.selectable
                selectByKeyboard: row.selectable
                activeFocusOnPress: row.selectable
                activeFocusOnTab: row.selectable
                wrapMode: TextEdit.Wrap
                font.family: Style.fontFamily
                font.pixelSize: 13
                color: Style.primary
                selectionColor: Style.accent
            }
            StyledText {
                objectName: "rowDetail"
                visible: row.detail.length > 0
                Layout.fillWidth: true
                text: row.detail
                wrapMode: Text.Wrap
                size: Style.body
                color: Style.secondary
            }
        }
    }

    Row {
        id: trailing
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: Style.spacing
    }
}
