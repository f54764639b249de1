import QtQuick
import QtQuick.Controls as C
import QtQuick.Templates as T
import Kestrove.Design
import Kestrove.Shell

// The strip of tool tabs under the header: the tools the seat may use, the web tool's "Open in
// browser" link and the current car's appointment id.
Rectangle {
    id: strip

    // The main window's content: its `tool` is the selection, its `seatSession` decides the tabs.
    property var contentView
    // The current deal's appointment id: a text, or undefined.
    property var appointmentID

    readonly property ToolTabsModel rules: rules
    property string hovering: ""

    implicitHeight: row.implicitHeight + 10
    color: Style.material

    ToolTabsModel {
        id: rules
        seatSession: strip.contentView ? strip.contentView.seatSession : null
        selection: strip.contentView ? strip.contentView.tool : "record"
        appointmentID: strip.appointmentID
    }

    // The tabs scroll sideways when the window is narrow; the link and the chip stay in view.
    Flickable {
        id: flick
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.right: trailing.left
        anchors.bottomMargin: 10
        contentWidth: Math.max(width, row.implicitWidth)
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        // Scrolls the chosen tab into view.
        function reveal(tab) {
            if (!tab || width <= 0)
                return
            const left = tabs.x + tab.x - 18
            const right = tabs.x + tab.x + tab.width + 18
            if (left < contentX)
                contentX = Math.max(0, left)
            else if (right > contentX + width)
                contentX = Math.max(0, Math.min(contentWidth - width, right - width))
        }
        onWidthChanged: reveal(marker.target)

        // A plain mouse wheel turns only vertically, which a sideways flickable ignores: the strip
        // takes either turn as a move sideways, or the tabs past the edge could only be dragged in.
        WheelHandler {
            objectName: "wheel"
            target: null
            onWheel: (event) => {
                const pixels = event.pixelDelta.x !== 0 || event.pixelDelta.y !== 0
                const delta = pixels ? event.pixelDelta : Qt.point(event.angleDelta.x / 3, event.angleDelta.y / 3)
                const across = delta.x !== 0 ? delta.x : delta.y
                flick.contentX = Math.max(0, Math.min(flick.contentWidth - flick.width, flick.contentX - across))
            }
        }

        Item {
            id: row
            width: Math.max(parent.width, implicitWidth)
            height: parent.height
            implicitWidth: tabs.implicitWidth + 2 * 18
            implicitHeight: tabs.implicitHeight

            // A tab bar: Tab reaches the chosen tab, the arrow keys move between the tabs, and
            // Space opens the one with the focus.
            Row {
                id: tabs
                objectName: "tabs"
                x: 18
                anchors.verticalCenter: parent.verticalCenter
                spacing: 22
                Accessible.role: Accessible.PageTabList
                Accessible.name: "Tools"

                // Moves the keyboard focus `step` tabs along from `from`, stopping at the ends.
                function move(from, step) {
                    const next = tabRepeater.itemAt(Math.max(0, Math.min(tabRepeater.count - 1, from + step)))
                    if (next)
                        next.forceActiveFocus(Qt.TabFocusReason)
                }

                Repeater {
                    id: tabRepeater
                    model: rules.tools
                    T.TabButton {
                        id: tab
                        required property string modelData
                        required property int index
                        readonly property bool selected: rules.selection === modelData
                        property color tint: Style[rules.colour(modelData, tab.selected, strip.hovering === modelData)]
                        objectName: "tab-" + modelData
                        onSelectedChanged: if (selected) flick.reveal(tab)
                        onXChanged: if (selected) flick.reveal(tab)
                        onWidthChanged: if (selected) flick.reveal(tab)
                        onActiveFocusChanged: if (activeFocus) flick.reveal(tab)
                        implicitWidth: label.implicitWidth + 6
                        implicitHeight: label.implicitHeight + 18
                        padding: 0
                        focusPolicy: selected ? Qt.TabFocus : Qt.NoFocus
                        checked: selected
                        Accessible.checkable: true
                        Accessible.checked: selected
                        // A screen reader's press or toggle opens the tool, as a click does.
                        Accessible.onPressAction: tab.clicked()
                        Accessible.onToggleAction: tab.clicked()
                        Keys.onLeftPressed: tabs.move(index, -1)
                        Keys.onRightPressed: tabs.move(index, 1)
                        onClicked: if (strip.contentView) strip.contentView.tool = tab.modelData

                        Behavior on tint {
                            ColorAnimation { duration: 120; easing.type: Easing.OutQuad }
                        }

                        Row {
                            id: label
                            anchors.centerIn: parent
                            spacing: Style.smallSpacing
                            Icon {
                                anchors.verticalCenter: parent.verticalCenter
                                name: rules.symbol(tab.modelData)
                                size: 12.5
                                color: tab.tint
                            }
                            StyledText {
                                anchors.verticalCenter: parent.verticalCenter
                                text: rules.title(tab.modelData)
                                decorative: true
                                size: 12.5
                                font.weight: tab.selected ? Font.DemiBold : Font.Medium
                                color: tab.tint
                            }
                        }

                        HoverHandler {
                            onHoveredChanged: {
                                if (hovered)
                                    strip.hovering = tab.modelData
                                else if (strip.hovering === tab.modelData)
                                    strip.hovering = ""
                            }
                        }
                        FocusRing {
                            shown: tab.visualFocus
                        }
                        Accessible.name: rules.title(tab.modelData)
                    }
                }
            }

            // The marker under the selected tab, sliding from tab to tab.
            Rectangle {
                id: marker
                objectName: "marker"
                readonly property Item target: {
                    const index = rules.tools.indexOf(rules.selection)
                    return index >= 0 && index < tabRepeater.count ? tabRepeater.itemAt(index) : null
                }
                visible: target !== null
                x: target ? tabs.x + target.x : 0
                width: target ? target.width : 0
                y: tabs.y + tabs.height - height
                height: 2
                radius: 1
                color: Style[rules.colour(rules.selection, true, false)]
                Behavior on x { Spring { response: 0.22; damping: 0.85 } }
                Behavior on width { Spring { response: 0.22; damping: 0.85 } }
            }
        }
    }

    Row {
        id: trailing
        anchors.right: parent.right
        anchors.rightMargin: 18
        anchors.verticalCenter: flick.verticalCenter
        spacing: 22

        PlainButton {
            objectName: "openInBrowser"
            visible: rules.showsLink
            anchors.verticalCenter: parent.verticalCenter
            symbol: "browser"
            symbolSize: 10
            text: "Open in browser"
            fontSize: 11
            weight: Font.Medium
            color: Style.secondary
            help: "If a sign-in will not go through here"
            leftPadding: 9
            rightPadding: 9
            topPadding: 5
            bottomPadding: 5
            background: Rectangle {
                radius: height / 2
                color: Qt.rgba(Style.quaternary.r, Style.quaternary.g, Style.quaternary.b, 0.3)
            }
            onClicked: rules.openInBrowser()
        }

        Rectangle {
            objectName: "carChip"
            visible: rules.showsChip
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: chip.implicitWidth + 18
            implicitHeight: chip.implicitHeight + 10
            radius: height / 2
            color: Qt.rgba(Style.quaternary.r, Style.quaternary.g, Style.quaternary.b, 0.3)
            Row {
                id: chip
                anchors.centerIn: parent
                spacing: Style.smallSpacing
                StyledText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Car"
                    size: Style.footnote
                    color: Style.secondary
                }
                SelectableText {
                    objectName: "appointmentID"
                    anchors.verticalCenter: parent.verticalCenter
                    text: rules.chipText
                    accessibleName: "Car " + rules.chipText
                    font.family: Style.monoFamily
                    font.pixelSize: 11
                    font.weight: Font.Medium
                    color: Style.secondary
                }
            }
        }
    }
}
