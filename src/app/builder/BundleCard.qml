import QtQuick
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects as Effects
import Kestrove.Design

// One value-added bundle: name, contents, price against the price bought separately, and the
// saving. The chosen card glows in the accent; the recommended one, unchosen, has a warning edge.
Item {
    id: card

    // The model's card: name, contents, price, separately, saving, recommended, chosen.
    property var bundle: ({})
    readonly property bool chosen: bundle.chosen === true
    readonly property bool recommended: bundle.recommended === true
    readonly property color ink: chosen ? "white" : Style.primary

    signal clicked()

    implicitWidth: 212
    implicitHeight: content.implicitHeight + 24
    scale: chosen ? 1.03 : 1
    Behavior on scale { NumberAnimation { duration: 180; easing.type: Easing.OutBack } }

    Item {
        id: surface
        anchors.fill: parent
        layer.enabled: card.chosen
        layer.effect: Effects.DropShadow {
            transparentBorder: true
            color: Qt.rgba(Style.accent.r, Style.accent.g, Style.accent.b, 0.35)
            radius: 10
            samples: 21
            horizontalOffset: 0
            verticalOffset: 4
        }

        Rectangle {
            anchors.fill: parent
            visible: !card.chosen
            radius: 13
            antialiasing: true
            color: Qt.rgba(Style.secondary.r, Style.secondary.g, Style.secondary.b, 0.09)
        }

        Effects.LinearGradient {
            objectName: "chosenFill"
            anchors.fill: parent
            visible: card.chosen
            start: Qt.point(0, 0)
            end: Qt.point(width, height)
            gradient: Gradient {
                GradientStop { position: 0; color: Style.accent }
                GradientStop { position: 1; color: Style.accentDeep }
            }
            source: Rectangle {
                width: surface.width
                height: surface.height
                radius: 13
                antialiasing: true
            }
        }
    }

    Rectangle {
        objectName: "recommendedEdge"
        anchors.fill: parent
        visible: card.recommended && !card.chosen
        radius: 13
        antialiasing: true
        color: "transparent"
        border.width: 1.5
        border.color: Qt.rgba(Style.warning.r, Style.warning.g, Style.warning.b, 0.6)
    }

    ColumnLayout {
        id: content
        x: 12
        y: 12
        width: card.width - 24
        spacing: 5

        RowLayout {
            Layout.fillWidth: true
            spacing: 5
            StyledText {
                objectName: "name"
                Layout.fillWidth: true
                text: card.bundle.name ?? ""
                decorative: true
                elide: Text.ElideRight
                size: Style.callout
                font.weight: Font.Bold
                color: card.ink
            }
            Icon {
                objectName: "check"
                visible: card.chosen
                name: "checkmark-circle"
                size: 14
                color: "white"
            }
            Rectangle {
                objectName: "best"
                visible: !card.chosen && card.recommended
                implicitWidth: best.implicitWidth + 10
                implicitHeight: best.implicitHeight + 4
                radius: height / 2
                color: Style.warning
                StyledText {
                    id: best
                    anchors.centerIn: parent
                    text: "BEST"
                    size: 8
                    font.weight: Font.Bold
                    font.letterSpacing: 0.4
                    color: "white"
                }
            }
        }

        StyledText {
            objectName: "contents"
            Layout.fillWidth: true
            text: card.bundle.contents ?? ""
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            size: Style.caption
            color: card.chosen ? Qt.rgba(1, 1, 1, 0.85) : Style.secondary
        }

        Row {
            spacing: Style.smallSpacing
            StyledText {
                id: price
                objectName: "price"
                text: card.bundle.price ?? ""
                size: Style.title
                font.weight: Font.Bold
                color: card.ink
            }
            StyledText {
                objectName: "separately"
                anchors.baseline: price.baseline
                text: card.bundle.separately ?? ""
                size: Style.caption
                font.strikeout: true
                color: card.chosen ? Qt.rgba(1, 1, 1, 0.7) : Style.secondary
            }
        }

        Rectangle {
            implicitWidth: saving.implicitWidth + 12
            implicitHeight: saving.implicitHeight + 4
            radius: height / 2
            color: card.chosen ? Qt.rgba(1, 1, 1, 0.22) : Qt.rgba(Style.good.r, Style.good.g, Style.good.b, 0.15)
            StyledText {
                id: saving
                objectName: "saving"
                anchors.centerIn: parent
                text: card.bundle.saving ?? ""
                size: Style.footnote
                font.weight: Font.Bold
                color: card.chosen ? "white" : Style.good
            }
        }
    }

    TapHandler {
        onTapped: card.clicked()
    }
    // Reached with Tab and chosen with Space, as the tap does. A screen reader offers a radio
    // button's toggle first, then its press: each does what the tap does.
    activeFocusOnTab: true
    Keys.onSpacePressed: card.clicked()
    Accessible.role: Accessible.RadioButton
    Accessible.name: card.bundle.name ?? ""
    Accessible.checkable: true
    Accessible.checked: card.chosen
    Accessible.onPressAction: card.clicked()
    Accessible.onToggleAction: card.clicked()

    FocusRing {
        shown: card.activeFocus
        cornerRadius: 13
    }

    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }
}
