import QtQuick
import Kestrove.Design

// A borderless button: a symbol, a text or both, with no chrome of its own; the whole padded area
// takes the click. With `link` it reads as a link, in the accent colour with a pointing hand.
// Clicking it leaves the keyboard focus where it was, so a field being typed in keeps it.
BareButton {
    id: button

    // One of the application's icons (icons/<name>.svg), or empty for none.
    property string symbol
    property real fontSize: 13
    property real symbolSize: fontSize
    property int weight: Font.Normal
    property bool mono: false
    property bool link: false
    property color color: link ? Style.accent : Style.primary
    // The tooltip, after the usual hover delay; empty for none.
    property string help

    spacing: 5
    padding: 0
    focusPolicy: Qt.TabFocus
    hoverEnabled: true
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    opacity: enabled ? (down ? 0.6 : 1) : 0.4

    font.family: mono ? Style.monoFamily : Style.fontFamily
    font.pixelSize: Math.round(fontSize)
    font.weight: weight

    Accessible.role: Accessible.Button
    Accessible.name: text

    contentItem: Row {
        spacing: button.spacing

        Icon {
            objectName: "symbol"
            visible: button.symbol.length > 0
            anchors.verticalCenter: parent.verticalCenter
            name: button.symbol
            size: button.symbolSize
            color: button.color
        }
        // A Text, not a StyledText: it draws in the button's font, whole.
        Text {
            objectName: "label"
            visible: button.text.length > 0
            anchors.verticalCenter: parent.verticalCenter
            text: button.text
            textFormat: Text.PlainText
            font: button.font
            color: button.color
        }
    }

    HoverHandler {
        enabled: button.link && button.enabled
        cursorShape: Qt.PointingHandCursor
    }

    HelpTip {
        text: button.help
    }

    FocusRing {
        shown: button.visualFocus
        cornerRadius: button.background && button.background.radius !== undefined ? button.background.radius : 4
    }
}
