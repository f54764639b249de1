import QtQuick
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects as Effects
import Kestrove.Design

// The "iPhone" tool's page: a drawn phone with the record button on its screen, which pulses very
// slightly, then what is coming and three promises. Static apart from the pulse.
Item {
    id: phonePage

    // Set when the phone appears; drives its pulse.
    property bool breathing: false
    // 0…1 through one breath of the pulse.
    readonly property alias breath: pulse.value

    // An ease-in-ease-out curve each way, 3.4 s, reversing: the phone swells by 0.6 %.
    Breath {
        id: pulse
        objectName: "pulse"
        running: phonePage.breathing && phone.visible
        duration: 3400
        travel: 380 / 2 * 0.006
        easing.type: Easing.BezierSpline
        easing.bezierCurve: [0.42, 0, 0.58, 1, 1, 1]
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: 30
        anchors.rightMargin: 30
        spacing: 26

        Item { Layout.fillHeight: true }

        Item {
            id: phone
            objectName: "phone"
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 190
            implicitHeight: 380
            scale: 1 + 0.006 * phonePage.breath

            Component.onCompleted: phonePage.breathing = true

            // The case.
            Item {
                anchors.fill: parent
                layer.enabled: true
                layer.effect: Effects.DropShadow {
                    transparentBorder: true
                    color: Qt.rgba(0, 0, 0, 0.30)
                    radius: 26
                    samples: 53
                    horizontalOffset: 0
                    verticalOffset: 14
                }
                Effects.LinearGradient {
                    anchors.fill: parent
                    start: Qt.point(0, 0)
                    end: Qt.point(width, height)
                    source: Rectangle { width: 190; height: 380; radius: 34 }
                    gradient: Gradient {
                        GradientStop { position: 0; color: Qt.rgba(Style.primary.r, Style.primary.g, Style.primary.b, 0.30) }
                        GradientStop { position: 1; color: Qt.rgba(Style.primary.r, Style.primary.g, Style.primary.b, 0.16) }
                    }
                }
            }

            // The screen.
            Rectangle {
                anchors.centerIn: parent
                width: 176
                height: 366
                radius: 30
                color: Style.page
                border.width: 1
                border.color: Qt.rgba(1, 1, 1, 0.08)
            }

            ColumnLayout {
                anchors.centerIn: parent
                width: 176
                height: 366
                spacing: 16

                Rectangle {
                    objectName: "island"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: 12
                    width: 62
                    height: 17
                    radius: height / 2
                    color: Qt.rgba(0, 0, 0, 0.85)
                }

                Item { Layout.fillHeight: true }

                Item {
                    objectName: "recordButton"
                    Layout.alignment: Qt.AlignHCenter
                    implicitWidth: 86
                    implicitHeight: 86

                    Item {
                        anchors.fill: parent
                        layer.enabled: true
                        layer.effect: Effects.DropShadow {
                            transparentBorder: true
                            color: Qt.rgba(Style.accent.r, Style.accent.g, Style.accent.b, 0.5)
                            radius: 18
                            samples: 37
                            horizontalOffset: 0
                            verticalOffset: 6
                        }
                        Effects.LinearGradient {
                            anchors.fill: parent
                            start: Qt.point(0, 0)
                            end: Qt.point(width, height)
                            source: Rectangle { width: 86; height: 86; radius: 43 }
                            gradient: Gradient {
                                GradientStop { position: 0; color: Style.accent }
                                GradientStop { position: 1; color: Style.accentDeep }
                            }
                        }
                    }
                    Icon {
                        anchors.centerIn: parent
                        name: "mic"
                        size: 32
                        color: "white"
                    }
                }

                StyledText {
                    Layout.alignment: Qt.AlignHCenter
                    text: "Tap to record"
                    size: Style.footnote
                    font.weight: Font.Medium
                    color: Style.secondary
                }

                Item { Layout.fillHeight: true }

                Rectangle {
                    objectName: "homeBar"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.bottomMargin: 9
                    width: 68
                    height: 4
                    radius: 2
                    color: Qt.rgba(Style.primary.r, Style.primary.g, Style.primary.b, 0.35)
                }
            }
        }

        ColumnLayout {
            Layout.alignment: Qt.AlignHCenter
            Layout.fillWidth: true
            spacing: 9

            StyledText {
                objectName: "title"
                Layout.alignment: Qt.AlignHCenter
                text: "Coming to iPhone"
                size: Style.largeTitle
                font.weight: Font.DemiBold
                color: Style.primary
            }
            StyledText {
                objectName: "sentence"
                Layout.alignment: Qt.AlignHCenter
                Layout.fillWidth: true
                Layout.maximumWidth: 380
                text: "The same one tap, in the rep's pocket — walking the yard, sitting in the car, out on the drive."
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                size: 13.5
                color: Style.secondary
            }
        }

        Repeated {
            objectName: "promises"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 2
            spacing: 22
            horizontal: true
            model: [
                { symbol: "waveform", caption: "Records anywhere" },
                { symbol: "no-signal", caption: "Works with no signal" },
                { symbol: "shield-lock", caption: "Nothing leaves the phone" }
            ]
            delegate: ColumnLayout {
                required property var modelData
                width: 110
                spacing: 7
                Icon {
                    Layout.alignment: Qt.AlignHCenter
                    name: modelData.symbol
                    // The symbol's drawing fills about two thirds of its box: a 15-point glyph.
                    size: 20
                    color: Style.accent
                }
                StyledText {
                    // Wrapped at the column's width from the start: a caption that wraps
                    // only once laid out is left off the column's centre.
                    width: 110
                    Layout.preferredWidth: 110
                    text: modelData.caption
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    size: 11.5
                    font.weight: Font.Medium
                    color: Style.secondary
                }
            }
        }

        Item { Layout.fillHeight: true }
    }
}
