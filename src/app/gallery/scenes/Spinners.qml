import QtQuick
import Kestrove.Design

Frame {
    title: "Spinners"

    Row {
        spacing: 32

        Column {
            spacing: 8
            Spinner { objectName: "spinner-small"; size: 14; anchors.horizontalCenter: parent.horizontalCenter }
            Caption { text: "14, beside a heading" }
        }
        Column {
            spacing: 8
            Spinner { objectName: "spinner-large"; size: 24; anchors.horizontalCenter: parent.horizontalCenter }
            Caption { text: "24, in place of a list" }
        }
    }
}
