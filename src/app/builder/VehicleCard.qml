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

            StyledText {
                objectName: "name"
                Layout.fillWidth: true
                text: card.vehicle.name ?? ""
                wrapMode: Text.Wrap
                size: Style.headline
                font.weight: Font.DemiBold
                color: Style.primary
            }

            RowLayout {
                spacing: 7
                StyledText {
                    objectName: "reference"
                    text: card.vehicle.reference ?? ""
                    mono: true
                    size: Style.footnote
                    font.weight: Font.Medium
                    color: Style.secondary
                }
                StyledText {
                    objectName: "customer"
                    visible: text.length > 0
                    Layout.fillWidth: true
                    text: card.vehicle.customer ?? ""
                    elide: Text.ElideRight
                    size: Style.body
                    color: Style.secondary
                }
            }

            FlowRow {
                objectName: "chips"
                visible: card.chips.length > 0
                Layout.fillWidth: true
                Layout.topMargin: 2
                spacing: 5

                // By position, as the charges below.
                Repeater {
                    model: card.chips.length

                    Rectangle {
                        id: pill
                        required property int index
                        readonly property var entry: card.chips[index] ?? ({})
                        implicitWidth: chip.implicitWidth + 12
                        implicitHeight: chip.implicitHeight + 5
                        radius: height / 2
                        color: Qt.rgba(Style.quaternary.r, Style.quaternary.g, Style.quaternary.b, 0.3 * Style.quaternary.a)

                        Row {
                            id: chip
                            anchors.centerIn: parent
                            spacing: 3
                            StyledText {
                                text: pill.entry.name ?? ""
                                size: Style.caption
                                color: Style.secondary
                            }
                            StyledText {
                                text: pill.entry.value ?? ""
                                size: Style.caption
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
            StyledText {
                objectName: "egc"
                Layout.alignment: Qt.AlignRight
                text: card.vehicle.egc ?? ""
                size: 19
                font.weight: Font.DemiBold
                color: Style.primary
            }
            StyledText {
                Layout.alignment: Qt.AlignRight
                text: "EGC"
                size: Style.caption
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

    // By position, so a row lives through each change of the deal: a screen reader is told what
    // changed, not every row made anew.
    Repeated {
        objectName: "charges"
        visible: card.charges.length > 0
        Layout.fillWidth: true
        spacing: 5
        model: card.charges.length
        AmountRow {
            required property int index
            row: card.charges[index] ?? ({})
        }
    }
}
