import QtQuick
import Kestrove.Design

// The rule under an underlined field: a hairline at rest, a thicker accent line while the field has
// focus, easing between the two.
Rectangle {
    property bool lit: false

    objectName: "underline"
    height: lit ? 1.5 : 1
    color: lit ? Style.accent : Style.quaternary
    Behavior on height { NumberAnimation { duration: 150; easing.type: Easing.OutQuad } }
    Behavior on color { ColorAnimation { duration: 150; easing.type: Easing.OutQuad } }
}
