import QtQuick
import QtQuick.Layouts
import QtQuick.Shapes
import Qt5Compat.GraphicalEffects as Effects
import Kestrove.Design

// The top of the pay screen: the month, the month's pay as one large figure and four statistics
// under it, on a green glass panel.
Item {
    id: hero

    property string month
    property string incentive
    // {value, label} each.
    property var statistics: []
    // The figure grows in once the screen has appeared.
    property bool appeared: false

    function fade(colour, amount) {
        return Qt.rgba(colour.r, colour.g, colour.b, colour.a * amount)
    }

    Layout.fillWidth: true
    implicitHeight: heroColumn.implicitHeight + 44

    Item {
        id: heroBackground
        anchors.fill: parent
        layer.enabled: true
        layer.effect: Effects.DropShadow {
            transparentBorder: true
            color: hero.fade(Style.good, 0.18)
            radius: 22
            samples: 45
            verticalOffset: 10
        }

        Rectangle {
            id: heroFill
            anchors.fill: parent
            radius: 26
            visible: false
        }
        Effects.LinearGradient {
            anchors.fill: parent
            source: heroFill
            start: Qt.point(0, 0)
            end: Qt.point(width, height)
            gradient: Gradient {
                GradientStop { position: 0; color: hero.fade(Style.good, 0.26) }
                GradientStop { position: 0.5; color: hero.fade(Style.inHouse, 0.16) }
                GradientStop { position: 1; color: hero.fade(Style.accent, 0.10) }
            }
        }
        Shape {
            anchors.fill: parent
            ShapePath {
                strokeWidth: -1
                fillRule: ShapePath.OddEvenFill
                fillGradient: LinearGradient {
                    x1: 0; y1: 0
                    x2: 0; y2: hero.height
                    GradientStop { position: 0; color: Qt.rgba(1, 1, 1, 0.35) }
                    GradientStop { position: 1; color: hero.fade(Style.good, 0.22) }
                }
                PathSvg { path: Outline.innerEdge(hero.width, hero.height, 26, 1) }
            }
        }

        // The glow in the top trailing corner, kept inside the hero's outline.
        Item {
            anchors.fill: parent
            layer.enabled: true
            layer.effect: Effects.OpacityMask {
                maskSource: Rectangle {
                    width: hero.width
                    height: hero.height
                    radius: 26
                }
            }
            Rectangle {
                id: glow
                width: 190
                height: 190
                radius: 95
                x: parent.width - width + 40
                y: -60
                color: hero.fade(Style.good, 0.16)
                visible: false
            }
            Effects.FastBlur {
                anchors.fill: glow
                source: glow
                radius: 60
                transparentBorder: true
            }
        }
    }

    ColumnLayout {
        id: heroColumn
        y: 22
        width: parent.width
        spacing: Style.tightSpacing

        StyledText {
            objectName: "month"
            Layout.alignment: Qt.AlignHCenter
            text: hero.month
            color: Style.secondary
            size: Style.footnote
            font.weight: Font.DemiBold
            font.letterSpacing: 1.6
        }

        Item {
            id: figure
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            implicitHeight: incentive.implicitHeight
            scale: hero.appeared ? 1 : 0.92
            Behavior on scale {
                SpringAnimation { spring: 4; damping: 0.5; epsilon: 0.001 }
            }

            // Drawn through the gradient below, which follows its roll and is what a screen reader
            // reads.
            RollingText {
                id: incentive
                objectName: "incentive"
                anchors.fill: parent
                text: hero.incentive
                decorative: true
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                // One line, shrinking to 40 % before it is cut.
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 25
                elide: Text.ElideRight
                size: 62
                font.weight: Font.Bold
                color: "white"
                visible: false
            }
            Effects.LinearGradient {
                id: figureGradient
                anchors.fill: incentive
                source: incentive
                Accessible.role: Accessible.StaticText
                Accessible.name: incentive.text
                opacity: incentive.opacity
                transform: Translate { y: incentive.offset }
                start: Qt.point(0, 0)
                end: Qt.point(0, height)
                gradient: Gradient {
                    GradientStop { position: 0; color: Style.good }
                    GradientStop { position: 1; color: Style.inHouse }
                }
                layer.enabled: true
                layer.effect: Effects.DropShadow {
                    transparentBorder: true
                    color: hero.fade(Style.good, 0.28)
                    radius: 18
                    samples: 37
                    verticalOffset: 6
                }
            }
        }

        StyledText {
            Layout.alignment: Qt.AlignHCenter
            text: "yours this month"
            color: Style.secondary
            size: Style.callout
        }

        Repeated {
            objectName: "statistics"
            Layout.fillWidth: true
            Layout.topMargin: 14
            spacing: 0
            horizontal: true
            fill: true
            model: hero.statistics

            RowLayout {
                id: statistic
                required property var modelData
                required property int index
                spacing: 0

                Rectangle {
                    visible: statistic.index > 0
                    implicitWidth: 1
                    implicitHeight: 26
                    color: Style.quaternary
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: Style.hairSpacing
                    StyledText {
                        objectName: "statisticValue"
                        Layout.fillWidth: true
                        Layout.leftMargin: 4
                        Layout.rightMargin: 4
                        text: statistic.modelData.value
                        horizontalAlignment: Text.AlignHCenter
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 10
                        elide: Text.ElideRight
                        color: Style.primary
                        size: 16
                        font.weight: Font.DemiBold
                    }
                    StyledText {
                        Layout.fillWidth: true
                        text: statistic.modelData.label
                        horizontalAlignment: Text.AlignHCenter
                        color: Style.secondary
                        size: Style.caption
                    }
                }
            }
        }
    }
}
