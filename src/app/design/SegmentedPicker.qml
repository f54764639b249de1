import QtQuick
import Kestrove.Design

// Side-by-side segments of equal width, one per choice, the chosen one raised. `choices` holds
// texts (each its own label and value) or { label, value } objects. Bind `value` and write each
// `picked` value back. With the keyboard focus, the arrow keys move the choice.
FocusScope {
    id: picker

    property var choices: []
    property var value
    property real fontSize: 12.5
    // What is being chosen, the name of the group of segments.
    property string title
    readonly property int currentIndex: Choices.indexOf(choices, value)
    readonly property int count: choices.length

    // A choice the user made, for callers whose `value` is bound to their own.
    signal picked(var value)

    // Chooses the choice at `index` as if the user had.
    function pickAt(index) {
        if (index < 0 || index >= count || !enabled)
            return
        const chosen = Choices.value(choices[index])
        picker.picked(chosen)
        // A caller who wrote the value back already moved `value` through its binding.
        if (!Choices.same(picker.value, chosen))
            picker.value = chosen
    }

    activeFocusOnTab: true
    Accessible.role: Accessible.Grouping
    Accessible.name: title.length > 0 ? title : choices.map((choice) => Choices.label(choice)).join(", ")
    // The chosen segment, read after the group's name as a pop-up picker reads its choice.
    Accessible.description: currentIndex >= 0 ? Choices.label(choices[currentIndex]) : ""
    Accessible.focusable: true
    implicitWidth: count * (widest + 24) + 4
    implicitHeight: 24
    opacity: enabled ? 1 : 0.45

    Keys.onLeftPressed: pickAt(Math.max(0, currentIndex - 1))
    Keys.onRightPressed: pickAt(Math.min(count - 1, currentIndex + 1))

    readonly property real segmentWidth: count > 0 ? (width - 4) / count : 0

    // The widest label at the chosen segment's weight, so every segment shows its label whole.
    readonly property int widest: Choices.widest(Qt.font({ family: Style.fontFamily, pixelSize: Math.round(picker.fontSize),
        weight: Font.Medium }), picker.choices)

    Rectangle {
        objectName: "track"
        anchors.fill: parent
        radius: 7
        color: Style.quaternary
        opacity: 0.6
        antialiasing: true
    }

    Rectangle {
        objectName: "thumb"
        visible: picker.currentIndex >= 0
        x: 2 + picker.currentIndex * picker.segmentWidth
        y: 2
        width: picker.segmentWidth
        height: picker.height - 4
        radius: 5
        antialiasing: true
        color: Style.dark ? Style.tertiary : Style.surface
        border.width: picker.activeFocus ? 1.5 : (Style.dark ? 0 : 0.5)
        border.color: picker.activeFocus ? Style.accent : Style.quaternary
        Behavior on x { NumberAnimation { duration: 150; easing.type: Easing.OutQuad } }
    }

    Repeater {
        model: picker.count

        Item {
            id: segment
            required property int index
            readonly property bool chosen: index === picker.currentIndex
            objectName: "segment" + index
            Accessible.role: Accessible.RadioButton
            Accessible.name: Choices.label(picker.choices[index])
            Accessible.checkable: true
            Accessible.checked: chosen
            Accessible.onPressAction: picker.pickAt(index)
            Accessible.onToggleAction: picker.pickAt(index)
            x: 2 + index * picker.segmentWidth
            y: 2
            width: picker.segmentWidth
            height: picker.height - 4

            // A hairline between two segments that are both not chosen.
            Rectangle {
                visible: segment.index > 0 && !segment.chosen && segment.index - 1 !== picker.currentIndex
                x: -0.5
                anchors.verticalCenter: parent.verticalCenter
                width: 1
                height: parent.height - 8
                color: Style.quaternary
            }

            StyledText {
                objectName: "label"
                anchors.fill: parent
                anchors.leftMargin: 6
                anchors.rightMargin: 6
                text: Choices.label(picker.choices[segment.index])
                decorative: true
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                size: picker.fontSize
                font.weight: segment.chosen ? Font.Medium : Font.Normal
                color: Style.primary
            }

            TapHandler {
                onTapped: picker.pickAt(segment.index)
            }
        }
    }
}
