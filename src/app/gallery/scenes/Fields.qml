import QtQuick
import Kestrove.Design

Frame {
    title: "Text fields: underlined and boxed"

    Row {
        spacing: 36

        Column {
            spacing: 14
            width: 300
            UnderlinedField {
                width: 300
                placeholder: "e.g. LFCYDJ"
                fontSize: 17
                weight: Font.Medium
                mono: true
                verticalPadding: 9
            }
            UnderlinedField {
                width: 300
                text: "LFCYDJ"
                fontSize: 17
                weight: Font.Medium
                mono: true
                verticalPadding: 9
            }
            UnderlinedField {
                width: 300
                maxLines: 3
                fontSize: 13.5
                text: "Full tank, tint before pickup, rego sorted and the second key cut before Friday."
            }
            Caption { text: "Underlined: empty, filled, growing" }
        }

        Column {
            spacing: 12
            width: 300
            FieldBox {
                width: 300
                placeholder: "Type the deal reference"
                fontSize: 13.5
                weight: Font.Medium
                mono: true
            }
            FieldBox {
                width: 300
                text: "<b>Jo</b> Smith"
                fontSize: 14
                leading: Icon { name: "magnifyingglass"; size: 12; color: Style.tertiary }
                trailing: PlainButton { symbol: "xmark-circle"; symbolSize: 13; color: Style.tertiary }
            }
            FieldBox {
                width: 300
                placeholder: "Deal reference, appointment or stock number"
                fontSize: 12.5
                weight: Font.Medium
                mono: true
                fillOpacity: 0.25
                horizontalPadding: 13
                verticalPadding: 10
                leading: Icon { name: "car"; size: 12; color: Style.secondary }
            }
            FieldBox {
                width: 300
                text: "pat-na1-0000"
                masked: true
                fontSize: 12
                mono: true
            }
            FieldBox {
                width: 300
                placeholder: "Full name"
                fill: Style.primary
                fillOpacity: 0.05
                radius: 8
                horizontalPadding: 9
                verticalPadding: 9
            }
            Caption { text: "Boxed: plain, search, reference row, masked, form" }
        }
    }
}
