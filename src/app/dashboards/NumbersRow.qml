import QtQuick
import QtQuick.Layouts
import Kestrove.Design
import Kestrove.Controller
import Kestrove.Dashboards

// The numbers row: the scoreboard, then the button that counts the follow-ups and opens them.
ColumnLayout {
    id: numbers

    property SessionViewModel session
    property FollowUpsModel model
    property bool open: false
    signal toggled()

    spacing: Style.mediumSpacing

    Loader {
        objectName: "scoreboard"
        Layout.fillWidth: true
        Component.onCompleted: setSource(Qt.resolvedUrl("Scoreboard.qml"), { session: numbers.session })
    }

    PlainButton {
        id: count
        objectName: "followUpCount"
        Accessible.name: (numbers.model ? numbers.model.count : "") + " to follow up"
        Layout.fillWidth: true
        enabled: numbers.model !== null && numbers.model.any
        opacity: 1
        leftPadding: 12
        rightPadding: 12
        topPadding: 7
        bottomPadding: 7
        readonly property color tint: enabled ? Style.warning : Style.secondary

        background: Rectangle {
            radius: 9
            color: Qt.rgba(count.tint.r, count.tint.g, count.tint.b, 0.10)
        }
        contentItem: RowLayout {
            spacing: Style.smallSpacing
            StyledText {
                objectName: "countText"
                text: numbers.model ? numbers.model.count : ""
                decorative: true
                color: count.tint
                mono: true
                size: Style.callout
                font.weight: Font.DemiBold
            }
            StyledText {
                text: "to follow up"
                decorative: true
                color: Style.secondary
                size: 12.5
            }
            StyledText {
                objectName: "checking"
                visible: numbers.model !== null && numbers.model.checking
                text: "· checking"
                color: Style.tertiary
                size: Style.footnote
            }
            Item { Layout.fillWidth: true }
            Icon {
                objectName: "countChevron"
                visible: count.enabled
                name: "chevron-right"
                size: 10
                color: Style.tertiary
                rotation: numbers.open ? 90 : 0
                Behavior on rotation { NumberAnimation { duration: 220; easing.type: Easing.InOutQuad } }
            }
        }
        onClicked: numbers.toggled()
    }
}
