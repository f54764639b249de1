import QtQuick
import QtQuick.Layouts
import Kestrove.Design
import Kestrove.Controller
import Kestrove.Builder

// The trade-in and the other agreed adjustments, typed straight into the controller's worksheet.
Card {
    id: card

    property SessionViewModel session
    property BuilderModel builder

    SectionTitle { text: "Trade-in and adjustments" }

    Repeated {
        Layout.fillWidth: true
        spacing: 7

        // By position, so a field keeps its focus and text while its amount changes.
        model: card.builder ? card.builder.worksheet.length : 0

        RowLayout {
            id: row
            required property int index
            readonly property var line: card.builder.worksheet[index]
            objectName: "line" + index
            spacing: Style.mediumSpacing

            StyledText {
                Layout.preferredWidth: 92
                text: row.line.label
                elide: Text.ElideRight
                size: Style.callout
                color: Style.primary
            }

            Rectangle {
                implicitWidth: field.implicitWidth + 18
                implicitHeight: field.implicitHeight + 12
                radius: 8
                antialiasing: true
                color: Qt.rgba(Style.quaternary.r, Style.quaternary.g, Style.quaternary.b, 0.3 * Style.quaternary.a)

                AmountField {
                    id: field
                    objectName: "amount"
                    label: row.line.label
                    x: 9
                    y: 6
                    fieldWidth: 110
                    amount: row.line.amount
                    onAmountEdited: (value) => card.session.build.setWorksheetAmount(row.index, value)
                }
            }

            StyledText {
                objectName: "comesOff"
                visible: row.line.comesOff
                text: "comes off"
                size: Style.footnote
                color: Style.good
            }

            Item { Layout.fillWidth: true }
        }
    }
}
