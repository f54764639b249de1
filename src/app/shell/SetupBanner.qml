import QtQuick
import QtQuick.Layouts
import Kestrove.Controller
import Kestrove.Design
import Kestrove.Shell

// The strip under the tool tabs while the local engine or its model downloads, and after the
// set-up failed, with "Try again". At every other stage it takes no room at all.
Item {
    id: banner

    required property SessionViewModel session
    readonly property alias model: model

    SetupBannerModel {
        id: model
        session: banner.session
    }

    // What the strip last showed, kept while it slides away.
    property bool shown: model.shown
    readonly property real fullHeight: strip.implicitHeight + 12

    implicitHeight: shown ? fullHeight : 0
    clip: true
    visible: implicitHeight > 0 || slide.running
    Behavior on implicitHeight {
        NumberAnimation { id: slide; duration: 250; easing.type: Easing.InOutQuad }
    }

    Rectangle {
        id: strip
        objectName: "strip"
        x: 30
        width: banner.width - 60
        // In from the top, with a fade.
        y: banner.shown ? 0 : -height
        opacity: banner.shown ? 1 : 0
        Behavior on y { NumberAnimation { duration: 250; easing.type: Easing.InOutQuad } }
        Behavior on opacity { NumberAnimation { duration: 250; easing.type: Easing.InOutQuad } }
        implicitHeight: row.implicitHeight + 24
        height: implicitHeight
        radius: 12
        color: Style.material
        border.width: 1
        border.color: Qt.rgba(Style.primary.r, Style.primary.g, Style.primary.b, 0.07)

        RowLayout {
            id: row
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            anchors.topMargin: 12
            anchors.bottomMargin: 12
            spacing: Style.largeSpacing

            Icon {
                id: symbol
                objectName: "symbol"
                Layout.alignment: Qt.AlignVCenter
                name: model.failed ? "exclamationmark-triangle" : "arrow-down-circle"
                size: 18
                color: model.failed ? Style.warning : Style.accent
                // Pulses while it downloads; still after a failure.
                property real pulse: 1
                opacity: model.downloading ? pulse : 1
                SequentialAnimation on pulse {
                    running: model.downloading && symbol.visible && Motion.animating
                    loops: Animation.Infinite
                    NumberAnimation { from: 1; to: 0.4; duration: 800; easing.type: Easing.InOutQuad }
                    NumberAnimation { from: 0.4; to: 1; duration: 800; easing.type: Easing.InOutQuad }
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
                spacing: 3

                StyledText {
                    objectName: "headline"
                    Layout.fillWidth: true
                    text: model.headline
                    elide: Text.ElideRight
                    size: Style.callout
                    font.weight: Font.Medium
                    color: Style.primary
                }

                StyledText {
                    objectName: "detail"
                    Layout.fillWidth: true
                    text: model.detail
                    wrapMode: Text.Wrap
                    size: Style.footnote
                    color: Style.secondary
                }

                ProgressLine {
                    objectName: "progress"
                    visible: model.downloading
                    Layout.topMargin: 2
                    Layout.fillWidth: true
                    Layout.maximumWidth: 320
                    value: model.fraction
                }
            }

            StyledText {
                objectName: "percent"
                visible: model.downloading
                Layout.alignment: Qt.AlignVCenter
                text: model.percent
                size: Style.callout
                font.weight: Font.Medium
                color: Style.secondary
            }

            PlainButton {
                objectName: "tryAgain"
                visible: model.failed
                Layout.alignment: Qt.AlignVCenter
                text: "Try again"
                fontSize: 12
                weight: Font.Medium
                color: Style.accent
                onClicked: model.tryAgain()
            }
        }
    }
}
