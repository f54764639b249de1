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

    Text {
        objectName: "title"
        Layout.fillWidth: true
        text: card.column.title ?? ""
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
        font.family: Style.fontFamily
        font.pixelSize: 13
        font.weight: Font.Medium
        color: Style.primary
    }

    Text {
        Layout.fillWidth: true
        text: card.column.reference ?? ""
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.family: Style.monoFamily
        font.pixelSize: 11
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
            spacing: 2
            Text {
                id: weekly
                objectName: "weekly"
                text: card.column.weekly ?? ""
                textFormat: Text.PlainText
                font.family: Style.fontFamily
                font.pixelSize: 27
                font.weight: Font.Bold
                color: card.best ? Style.good : Style.primary
            }
            Text {
                anchors.baseline: weekly.baseline
                text: "/wk"
                textFormat: Text.PlainText
                font.family: Style.fontFamily
                font.pixelSize: 11
                color: Style.secondary
            }
        }
        Text {
            objectName: "driveAway"
            text: card.column.driveAway ?? ""
            textFormat: Text.PlainText
            font.family: Style.fontFamily
            font.pixelSize: 11
            color: Style.secondary
        }
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 3
        Repeater {
            model: card.column.rows ?? []
            AmountRow {
                required property var modelData
                row: modelData
            }
        }
    }

    Rectangle {
        visible: (card.column.specifications ?? []).length > 0
        Layout.fillWidth: true
        implicitHeight: 1
        color: Style.quaternary
        opacity: 0.4
    }

    ColumnLayout {
        objectName: "specifications"
        visible: (card.column.specifications ?? []).length > 0
        Layout.fillWidth: true
        spacing: 3
        Repeater {
            model: card.column.specifications ?? []
            RowLayout {
                required property var modelData
                Layout.fillWidth: true
                Text {
                    text: modelData.name
                    textFormat: Text.PlainText
                    font.family: Style.fontFamily
                    font.pixelSize: 10
                    color: Style.secondary
                }
                Item { Layout.fillWidth: true }
                Text {
                    Layout.maximumWidth: 120
                    text: modelData.value
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.family: Style.fontFamily
                    font.pixelSize: 10
                    color: Style.primary
                }
            }
        }
    }

    Text {
        objectName: "cheapest"
        visible: card.column.cheapest === true
        Layout.fillWidth: true
        text: "cheapest a week"
        textFormat: Text.PlainText
        font.family: Style.fontFamily
        font.pixelSize: 10
        font.weight: Font.DemiBold
        color: Style.good
    }
}
