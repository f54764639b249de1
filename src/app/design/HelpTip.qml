import QtQuick
import QtQuick.Templates as T
import Kestrove.Design

// The tooltip of the item it is placed in: shown after the usual hover delay while the pointer
// rests on the item, gone when it leaves, and while the item has the keyboard focus. Texts from
// outside show as they are.
Item {
    id: help

    property string text
    // How long the pointer rests before the tip shows, in milliseconds.
    property int delay: 700
    // Shows the tip without waiting for the pointer (the design pictures).
    property bool pinned: false
    readonly property bool shown: tip.visible
    // The item holds the keyboard focus (a button takes it only from the keyboard).
    readonly property bool focused: parent ? (parent.visualFocus !== undefined ? parent.visualFocus : parent.activeFocus) : false

    anchors.fill: parent

    HoverHandler { id: hover }

    // Rested long enough on the item.
    property bool rested: false
    Timer {
        running: hover.hovered
        interval: help.delay
        onTriggered: help.rested = true
    }
    Connections {
        target: hover
        function onHoveredChanged() {
            if (!hover.hovered)
                help.rested = false
        }
    }

    T.ToolTip {
        id: tip
        objectName: "tip"
        parent: help.parent
        visible: help.text.length > 0 && (help.pinned || help.rested || help.focused)
        text: help.text
        x: (parent ? (parent.width - width) / 2 : 0)
        y: parent ? parent.height + 6 : 0
        margins: 6
        padding: 7
        leftPadding: 9
        rightPadding: 9
        implicitWidth: Math.min(Math.max(implicitBackgroundWidth + leftInset + rightInset,
                                          implicitContentWidth + leftPadding + rightPadding), 320)
        implicitHeight: implicitContentHeight + topPadding + bottomPadding

        contentItem: StyledText {
            objectName: "tipText"
            text: tip.text
            wrapMode: Text.Wrap
            size: Style.footnote
            color: Style.primary
        }

        background: Rectangle {
            radius: 6
            color: Style.surface
            border.width: 1
            border.color: Style.quaternary
        }
    }
}
