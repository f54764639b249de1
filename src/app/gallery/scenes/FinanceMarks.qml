import QtQuick
import Kestrove.Design

Frame {
    title: "In-house finance mark"

    Column {
        spacing: 14
        Row {
            spacing: 16
            FinanceMark { compact: true; detail: "hidden when compact"; anchors.verticalCenter: parent.verticalCenter }
            FinanceMark { anchors.verticalCenter: parent.verticalCenter }
            FinanceMark { detail: "$41,000 over 5 years"; anchors.verticalCenter: parent.verticalCenter }
        }
        Caption { text: "Compact, full, and full with a detail." }
    }
}
