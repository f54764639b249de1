import QtQuick
import QtQuick.Layouts
import Kestrove.Design

// One car of the comparison, priced from its own deal; the cheapest a week is tinted.
Card {
    id: card

    // The model's column: id, title, reference, image, weekly, driveAway, rows, specifications,
    // best, cheapest.
    property var column: ({})
    readonly property bool best: column.best === true
    // The car was crossed out: the column shrinks away, then says it is gone.
    property bool leaving: false

    // The cross was pressed.
    signal crossed(string id)
    // The column has shrunk away and its car should go.
    signal removed(string id)

    onLeavingChanged: if (leaving) shrink.start()
    Component.onCompleted: if (leaving) shrink.start()

    width: 214
    Layout.fillWidth: false
    tint: best ? Style.good : undefined
    transformOrigin: Item.Top

    SequentialAnimation {
        id: shrink
        ParallelAnimation {
            NumberAnimation { target: card; property: "scale"; to: 0.9; duration: 200; easing.type: Easing.OutBack }
            NumberAnimation { target: card; property: "opacity"; to: 0; duration: 200; easing.type: Easing.OutQuad }
        }
        ScriptAction { script: card.removed(card.column.id) }
    }

    RowLayout {
        Layout.fillWidth: true
        CarThumbnail {
            objectName: "thumbnail"
            url: card.column.image ?? ""
            size: 54
        }
        Item { Layout.fillWidth: true }
        PlainButton {
            objectName: "remove"
            Accessible.name: "Remove"
            Layout.alignment: Qt.AlignTop
            symbol: "xmark"
            fontSize: 10
            weight: Font.DemiBold
            color: Style.secondary
            padding: 4
            enabled: !card.leaving
            onClicked: card.crossed(card.column.id)
        }
    }

    StyledText {
        objectName: "title"
        Layout.fillWidth: true
        text: card.column.title ?? ""
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
        size: Style.callout
        font.weight: Font.Medium
        color: Style.primary
    }

    StyledText {
        Layout.fillWidth: true
        text: card.column.reference ?? ""
        elide: Text.ElideRight
        mono: true
        size: Style.footnote
        font.weight: Font.Medium
        color: Style.secondary
    }

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: 1
        color: Style.quaternary
        opacity: 0.4
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 1
        Row {
            spacing: Style.hairSpacing
            StyledText {
                id: weekly
                objectName: "weekly"
                text: card.column.weekly ?? ""
                size: 27
                font.weight: Font.Bold
                color: card.best ? Style.good : Style.primary
            }
            StyledText {
                anchors.baseline: weekly.baseline
                text: "/wk"
                size: Style.footnote
                color: Style.secondary
            }
        }
        StyledText {
            objectName: "driveAway"
            text: card.column.driveAway ?? ""
            size: Style.footnote
            color: Style.secondary
        }
    }

    Repeated {
        Layout.fillWidth: true
        spacing: 3
        model: card.column.rows ?? []
        AmountRow {
            required property var modelData
            row: modelData
        }
    }

    Rectangle {
        visible: (card.column.specifications ?? []).length > 0
        Layout.fillWidth: true
        implicitHeight: 1
        color: Style.quaternary
        opacity: 0.4
    }

    Repeated {
        objectName: "specifications"
        visible: (card.column.specifications ?? []).length > 0
        Layout.fillWidth: true
        spacing: 3
        model: card.column.specifications ?? []
        RowLayout {
            required property var modelData
            StyledText {
                text: modelData.name
                size: Style.caption
                color: Style.secondary
            }
            Item { Layout.fillWidth: true }
            StyledText {
                Layout.maximumWidth: 120
                text: modelData.value
                elide: Text.ElideRight
                maximumLineCount: 1
                size: Style.caption
                color: Style.primary
            }
        }
    }

    StyledText {
        objectName: "cheapest"
        visible: card.column.cheapest === true
        Layout.fillWidth: true
        text: "cheapest a week"
        size: Style.caption
        font.weight: Font.DemiBold
        color: Style.good
    }
}
