import QtQuick
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects as Effects
import Kestrove.Design

// The badge that marks a deal financed in-house. It always keeps its own size: never stretched,
// never cut.
Item {
    id: mark

    property bool compact: false
    property string detail
    property color tint: Style.inHouse
    readonly property bool showsDetail: !compact && detail.length > 0

    implicitWidth: row.implicitWidth + 2 * (compact ? 7 : 10)
    implicitHeight: row.implicitHeight + 2 * (compact ? 3.5 : 6)
    width: implicitWidth
    height: implicitHeight
    Layout.fillWidth: false
    Layout.fillHeight: false
    Layout.minimumWidth: implicitWidth
    Layout.maximumWidth: implicitWidth
    Layout.minimumHeight: implicitHeight
    Layout.maximumHeight: implicitHeight

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        antialiasing: true
        gradient: Gradient {
            GradientStop { position: 0; color: mark.tint }
            GradientStop { position: 1; color: Qt.rgba(mark.tint.r, mark.tint.g, mark.tint.b, 0.8) }
        }
        layer.enabled: true
        layer.effect: Effects.DropShadow {
            transparentBorder: true
            color: Qt.rgba(mark.tint.r, mark.tint.g, mark.tint.b, 0.45)
            radius: mark.compact ? 3 : 6
            samples: 2 * radius + 1
            verticalOffset: 1
        }
    }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: mark.compact ? 4 : 6

        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: "seal-check"
            size: mark.compact ? 10.5 : 13
            color: "white"
        }
        StyledText {
            anchors.verticalCenter: parent.verticalCenter
            text: "IN-HOUSE FINANCE"
            color: "white"
            size: mark.compact ? Style.caption : Style.body
            font.weight: Font.ExtraBold
            font.letterSpacing: 0.7
        }
        StyledText {
            objectName: "detail"
            visible: mark.showsDetail
            anchors.verticalCenter: parent.verticalCenter
            text: mark.detail
            color: "white"
            opacity: 0.92
            maximumLineCount: 1
            wrapMode: Text.NoWrap
            size: Style.footnote
            font.weight: Font.Medium
        }
    }
}
