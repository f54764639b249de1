import QtQuick
import QtQuick.Layouts
import Kestrove.Design
import Kestrove.Builder

// The car being priced: photo, name, reference and customer, specification chips, the EGC price,
// and the on-road charges with their total.
Card {
    id: card

    property BuilderModel builder
    readonly property var vehicle: builder ? builder.vehicle : ({})
    readonly property var chips: vehicle.chips ?? []
    readonly property var charges: vehicle.charges ?? []

    RowLayout {
        Layout.fillWidth: true
        spacing: 12

        CarThumbnail {
            objectName: "thumbnail"
            Layout.alignment: Qt.AlignVCenter
            url: card.vehicle.image ?? ""
            size: 78
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 3

            Text {
                objectName: "name"
                Layout.fillWidth: true
                text: card.vehicle.name ?? ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: Style.fontFamily
                font.pixelSize: 15
                font.weight: Font.DemiBold
                color: Style.primary
            }

            RowLayout {
                spacing: 7
                Text {
                    objectName: "reference"
                    text: card.vehicle.reference ?? ""
                    textFormat: Text.PlainText
                    font.family: Style.monoFamily
                    font.pixelSize: 11
                    font.weight: Font.Medium
                    color: Style.secondary
                }
                Text {
                    objectName: "customer"
                    visible: text.length > 0
                    Layout.fillWidth: true
                    text: card.vehicle.customer ?? ""
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.family: Style.fontFamily
                    font.pixelSize: 12
                    color: Style.secondary
                }
            }

            FlowRow {
                objectName: "chips"
                visible: card.chips.length > 0
                Layout.fillWidth: true
                Layout.topMargin: 2
                spacing: 5

                Repeater {
                    model: card.chips

                    Rectangle {
                        required property var modelData
                        implicitWidth: chip.implicitWidth + 12
                        implicitHeight: chip.implicitHeight + 5
                        radius: height / 2
                        color: Qt.rgba(Style.quaternary.r, Style.quaternary.g, Style.quaternary.b, 0.3 * Style.quaternary.a)

                        Row {
                            id: chip
                            anchors.centerIn: parent
                            spacing: 3
                            Text {
                                text: modelData.name
                                textFormat: Text.PlainText
                                font.family: Style.fontFamily
                                font.pixelSize: 10
                                color: Style.secondary
                            }
                            Text {
                                text: modelData.value
                                textFormat: Text.PlainText
                                font.family: Style.fontFamily
                                font.pixelSize: 10
                                color: Style.primary
                            }
                        }
                    }
                }
            }
        }

        ColumnLayout {
            Layout.alignment: Qt.AlignVCenter | Qt.AlignRight
            spacing: 1
            Text {
                objectName: "egc"
                Layout.alignment: Qt.AlignRight
                text: card.vehicle.egc ?? ""
                textFormat: Text.PlainText
                font.family: Style.fontFamily
                font.pixelSize: 19
                font.weight: Font.DemiBold
                color: Style.primary
            }
            Text {
                Layout.alignment: Qt.AlignRight
                text: "EGC"
                textFormat: Text.PlainText
                font.family: Style.fontFamily
                font.pixelSize: 10
                font.weight: Font.Medium
                color: Style.secondary
            }
        }
    }

    Rectangle {
        visible: card.charges.length > 0
        Layout.fillWidth: true
        implicitHeight: 1
        color: Style.quaternary
        opacity: 0.4
    }

    ColumnLayout {
        objectName: "charges"
        visible: card.charges.length > 0
        Layout.fillWidth: true
        spacing: 5
        Repeater {
            model: card.charges
            AmountRow {
                required property var modelData
                row: modelData
            }
        }
    }
}
