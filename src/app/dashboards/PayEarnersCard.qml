import QtQuick
import QtQuick.Layouts
import Kestrove.Design
import Kestrove.Dashboards

// What earned the rep the most: a bar for each product, with its pay and the margin behind it.
Card {
    id: card

    // The products that earned the most, best first.
    property var earners: []
    // The bars grow once the screen has appeared.
    property bool appeared: false

    function fade(colour, amount) {
        return Qt.rgba(colour.r, colour.g, colour.b, colour.a * amount)
    }

    objectName: "earners"
    visible: card.earners.length > 0
    ColumnLayout {
        Layout.fillWidth: true

        spacing: Style.largeSpacing

        PayCardHeader {
            Layout.fillWidth: true
            symbol: "chart-bars"
            title: "What earned you the most"
            subtitle: "your pay, and the margin behind it"
        }

        Repeated {
            Layout.fillWidth: true
            spacing: Style.mediumSpacing
            model: card.earners

            RowLayout {
                id: earner
                required property var modelData
                required property int index
                objectName: "earner"
                spacing: 11

                Row {
                    Layout.preferredWidth: 124
                    Layout.maximumWidth: 124
                    spacing: 5
                    Icon {
                        objectName: "crown"
                        visible: earner.modelData.first
                        anchors.verticalCenter: parent.verticalCenter
                        name: "crown"
                        size: 9
                        color: Qt.rgba(0.85, 0.65, 0.13, 1)
                    }
                    StyledText {
                        objectName: "earnerLabel"
                        anchors.verticalCenter: parent.verticalCenter
                        width: 124 - (earner.modelData.first ? 14 : 0)
                        text: earner.modelData.label
                        elide: Text.ElideRight
                        color: Style.primary
                        size: Style.callout
                        font.weight: earner.modelData.first ? Font.DemiBold : Font.Normal
                    }
                }

                Item {
                    id: track
                    Layout.fillWidth: true
                    implicitHeight: 13
                    // 0 until the screen has appeared, then 1, each bar 0.05 s after the one above.
                    property real grow: 0
                    SequentialAnimation {
                        running: card.appeared
                        PauseAnimation { duration: earner.index * 50 }
                        NumberAnimation {
                            target: track
                            property: "grow"
                            to: 1
                            duration: 800
                            easing.type: Easing.OutBack
                            easing.overshoot: 0.8
                        }
                    }

                    Rectangle {
                        objectName: "earnerBar"
                        height: parent.height
                        radius: height / 2
                        width: 4 + Math.max(0, track.width * earner.modelData.fraction - 4) * track.grow
                        gradient: Gradient {
                            orientation: Gradient.Horizontal
                            GradientStop {
                                position: 0
                                color: earner.modelData.first ? Style.good : card.fade(Style.accent, 0.75)
                            }
                            GradientStop {
                                position: 1
                                color: earner.modelData.first ? Style.inHouse : card.fade(Style.accent, 0.45)
                            }
                        }
                    }
                }

                ColumnLayout {
                    Layout.preferredWidth: 84
                    Layout.maximumWidth: 84
                    spacing: 0
                    StyledText {
                        Layout.alignment: Qt.AlignRight
                        text: earner.modelData.pay
                        color: Style.good
                        size: Style.subheadline
                        font.weight: Font.DemiBold
                    }
                    StyledText {
                        Layout.alignment: Qt.AlignRight
                        text: earner.modelData.margin
                        color: Style.secondary
                        size: Style.micro
                    }
                }
            }
        }
    }
}
