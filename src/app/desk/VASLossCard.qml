import QtQuick
import QtQuick.Layouts
import Kestrove.Controller
import Kestrove.Design
import Kestrove.Desk

// A value-added product that came off one of the rep's deals, or a deal that was cancelled: whom
// to call and what it costs. A click opens the deal (when there is a CRM account to open it in);
// the cross lets the loss go.
Item {
    id: card

    required property SessionViewModel session
    // A LossRecord.
    required property var loss
    readonly property bool hovering: hover.hovered
    // The deal's CRM page; empty when none can be formed.
    readonly property url page: lossModel.page
    readonly property bool linked: page.toString().length > 0

    VASLossCardModel {
        id: lossModel
        session: card.session
        loss: card.loss
    }

    implicitWidth: 320
    implicitHeight: row.implicitHeight + 26

    HelpTip { text: card.linked ? "Open the deal and call them" : "" }

    HoverHandler {
        id: hover
        cursorShape: card.linked ? Qt.PointingHandCursor : Qt.ArrowCursor
    }
    TapHandler {
        enabled: card.linked
        onTapped: Links.open(card.page)
    }
    // A linked card is reached with Tab and opened with Space, as the tap does.
    activeFocusOnTab: card.linked
    Keys.onSpacePressed: if (card.linked) Links.open(card.page)
    Accessible.role: card.linked ? Accessible.Link : Accessible.Grouping
    Accessible.name: card.linked ? "Open the deal and call them" : ""
    Accessible.onPressAction: if (card.linked) Links.open(card.page)

    FocusRing {
        shown: card.activeFocus
        cornerRadius: 12
    }

    Rectangle {
        anchors.fill: parent
        radius: 12
        antialiasing: true
        color: Style.page
    }
    Rectangle {
        objectName: "tint"
        anchors.fill: parent
        radius: 12
        antialiasing: true
        color: Qt.rgba(Style.recording.r, Style.recording.g, Style.recording.b, card.hovering ? 0.13 : 0.09)
        border.width: 1
        border.color: Qt.rgba(Style.recording.r, Style.recording.g, Style.recording.b, 0.35)
    }

    RowLayout {
        id: row
        x: 13
        y: 13
        width: card.width - 26
        spacing: 11

        CarThumbnail {
            Layout.alignment: Qt.AlignTop
            url: card.loss && card.loss.image !== undefined ? Links.web(card.loss.image) : ""
            size: 54
        }

        ColumnLayout {
            Layout.alignment: Qt.AlignTop
            Layout.fillWidth: true
            spacing: 3
            StyledText {
                objectName: "headline"
                Layout.fillWidth: true
                text: lossModel.headline
                wrapMode: Text.Wrap
                size: Style.headline
                font.weight: Font.DemiBold
                color: Style.primary
            }
            StyledText {
                objectName: "whose"
                Layout.fillWidth: true
                text: lossModel.whose
                elide: Text.ElideRight
                maximumLineCount: 1
                size: Style.body
                color: Style.secondary
            }
            // The amount in figures of even width, then what it is.
            Row {
                objectName: "cost"
                readonly property string text: figure.text + words.text
                Layout.fillWidth: true
                Layout.topMargin: 2
                StyledText {
                    id: figure
                    objectName: "costFigure"
                    text: lossModel.cost
                    mono: true
                    size: Style.body
                    font.weight: Font.Medium
                    color: Style.recording
                }
                StyledText {
                    id: words
                    text: " off your pay"
                    size: Style.body
                    font.weight: Font.Medium
                    color: Style.recording
                }
            }
        }

        ColumnLayout {
            Layout.alignment: Qt.AlignTop
            spacing: Style.spacing
            Icon {
                objectName: "open"
                visible: card.linked
                Layout.alignment: Qt.AlignHCenter
                name: "open-in-browser"
                size: 12
                color: card.hovering ? Style.recording : Style.tertiary
            }
            PlainButton {
                objectName: "dismiss"
                Accessible.name: "Dismiss"
                Layout.alignment: Qt.AlignHCenter
                symbol: "xmark"
                symbolSize: 10
                weight: Font.DemiBold
                color: Style.tertiary
                padding: 4
                help: "Not worth chasing"
                onClicked: card.session.dismiss(card.loss)
            }
        }
    }
}
