import QtQuick
import QtQuick.Layouts
import Kestrove.Controller
import Kestrove.Design
import Kestrove.Dashboards

// The More tool's page: a switch between the rep's day and, for a seat with the pay screen's
// tier, the month's pay. A seat that loses the tier falls back to the day, but its choice stays.
Item {
    id: more

    required property SessionViewModel session
    // The chosen page: "day" or "pay".
    property alias page: rules.page

    readonly property alias model: rules

    implicitWidth: 680
    implicitHeight: 700

    MoreModel {
        id: rules
        session: more.session
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            objectName: "switch"
            Layout.fillWidth: true
            Layout.leftMargin: 30
            Layout.rightMargin: 30
            Layout.topMargin: 10
            Layout.bottomMargin: 8
            spacing: 6

            // Buttons by place, not remade when the page changes: the one pressed from the keyboard
            // keeps the focus.
            Repeated {
                horizontal: true
                spacing: 6
                model: rules.buttons.length

                PlainButton {
                    id: button
                    required property int index
                    readonly property var modelData: rules.buttons[index] ?? { page: "", title: "", symbol: "", selected: false }
                    objectName: "page_" + modelData.page
                    text: modelData.title
                    symbol: modelData.symbol
                    fontSize: 11.5
                    symbolSize: 11
                    weight: Font.Medium
                    spacing: 6
                    leftPadding: 10
                    rightPadding: 10
                    topPadding: 6
                    bottomPadding: 6
                    color: modelData.selected ? Style.accent : Style.secondary
                    background: Rectangle {
                        visible: button.modelData.selected
                        radius: height / 2
                        color: Qt.rgba(Style.accent.r, Style.accent.g, Style.accent.b, 0.11)
                    }
                    onClicked: rules.page = modelData.page
                }
            }
            Item { Layout.fillWidth: true }
        }

        // Each page is made afresh when it is shown.
        Loader {
            id: content
            objectName: "content"
            Layout.fillWidth: true
            Layout.fillHeight: true
            readonly property string shown: rules.shown
            onShownChanged: load()
            Component.onCompleted: load()

            function load() {
                const address = shown === "pay" ? "PayView.qml" : "DayView.qml"
                setSource(Qt.resolvedUrl(address), { session: more.session })
            }
        }
    }
}
