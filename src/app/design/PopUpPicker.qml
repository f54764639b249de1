import QtQuick
import QtQml.Models
import QtQuick.Templates as T
import Kestrove.Design

// A pop-up menu of labelled choices bound to a value: the face shows the chosen label, a click
// lists every choice with a check beside the chosen one. `choices` holds texts (each its own
// label and value) or { label, value } objects; a value may be null for "none". Bind `value` and
// write each `picked` value back. A combo box to a screen reader: named by its title, with the
// chosen label beside it. The combo box's own model stays empty: the menu is its list, and the
// menu's keys (arrows, Return, Escape) move in it while it is open.
T.ComboBox {
    id: picker

    property var choices: []
    property var value
    property real fontSize: 13
    // What is being chosen ("Term"), read out before the chosen label.
    property string title
    readonly property string chosenLabel: currentIndex >= 0 ? Choices.label(choices[currentIndex]) : ""
    readonly property alias menu: menu

    currentIndex: Choices.indexOf(choices, value)

    // A choice the user made, for callers whose `value` is bound to their own.
    signal picked(var value)

    // Chooses `choice`'s value as if the user had.
    function pick(choiceValue) {
        picker.picked(choiceValue)
        // A caller who wrote the value back already moved `value` through its binding.
        if (!Choices.same(picker.value, choiceValue))
            picker.value = choiceValue
    }

    focusPolicy: Qt.TabFocus
    hoverEnabled: true
    leftPadding: 9
    rightPadding: 3
    topPadding: 3
    bottomPadding: 3
    spacing: 8
    implicitWidth: leftPadding + widest + spacing + indicatorBox.width + rightPadding
    implicitHeight: Math.max(22, label.implicitHeight + topPadding + bottomPadding)
    opacity: enabled ? 1 : 0.45

    font.family: Style.fontFamily
    font.pixelSize: Math.round(fontSize)

    // The combo box names itself by its display text, which the face never shows.
    displayText: title.length > 0 ? title : chosenLabel
    Accessible.name: displayText
    Accessible.description: chosenLabel
    // A screen reader's press opens and closes the list, as a click does; Qt Quick would not.
    Accessible.onPressAction: {
        if (!picker.enabled)
            return
        if (menu.visible)
            menu.close()
        else
            menu.open()
    }

    // The widest label, so the face keeps its width whatever is chosen.
    readonly property int widest: Choices.widest(picker.font, picker.choices)

    background: Rectangle {
        radius: 6
        color: Style.surface
        border.width: 1
        border.color: Style.quaternary
        opacity: picker.pressed ? 0.8 : 1
    }

    contentItem: Item {
        implicitHeight: label.implicitHeight
        // A Text, not a StyledText: it draws in the picker's font, whole.
        Text {
            id: label
            objectName: "label"
            width: parent.width - picker.spacing - indicatorBox.width
            anchors.verticalCenter: parent.verticalCenter
            text: picker.chosenLabel
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font: picker.font
            color: Style.primary
        }
        Rectangle {
            id: indicatorBox
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: 16
            height: 16
            radius: 4
            color: Style.accent
            Icon {
                anchors.centerIn: parent
                name: "chevron-up-down"
                size: 11
                color: "white"
            }
        }
    }

    // An arrow on the closed face opens the list, as Space does: the list is where a choice is
    // made, so the value never moves unseen. Home and End wait for the list too.
    Keys.onPressed: (event) => {
        if (menu.visible)
            return
        if (event.key === Qt.Key_Up || event.key === Qt.Key_Down) {
            menu.open()
            event.accepted = true
        } else if (event.key === Qt.Key_Home || event.key === Qt.Key_End) {
            event.accepted = true
        }
    }

    // The combo box would keep Return and Enter while the list is closed: they go on to the sheet
    // or window around it, for its default button.
    ReturnPassage {
        item: picker
        enabled: !menu.visible
    }

    FocusRing {
        shown: picker.visualFocus
        cornerRadius: 6
    }

    // A press or Space opens it below the face, and closes it again.
    popup: MenuPanel {
        id: menu

        parent: picker
        opener: picker
        x: 0
        y: picker.height + 2
        marks: true
        minimumWidth: picker.width
        title: picker.title
    }

    // The rows are made when the list first opens: a closed list's rows would each be told to a
    // screen reader as they are made and put away, for every picker a page makes.
    property bool _listed: false
    Connections {
        target: menu
        function onAboutToShow() { picker._listed = true }
        // The keys land on the chosen row, or the first: a screen reader says where they are.
        function onOpened() { menu.currentIndex = Math.max(picker.currentIndex, 0) }
    }

    Instantiator {
        active: picker._listed
        model: picker.choices
        delegate: T.Action {
            required property var modelData
            required property int index
            text: Choices.label(modelData)
            checked: index === picker.currentIndex
            onTriggered: picker.pick(Choices.value(modelData))
        }
        onObjectAdded: (index, action) => menu.insertAction(index, action)
        onObjectRemoved: (index, action) => menu.removeAction(action)
    }
}
