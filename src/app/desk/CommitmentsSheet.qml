import QtQuick
import QtQuick.Layouts
import QtQuick.Controls as C
import Kestrove.Controller
import Kestrove.Design
import Kestrove.Desk

// What the rep confirms as a visit ends: how it ended, what was promised and the agreed numbers,
// edited in place on the controller's `confirming`. The content of the window's sheet; Return
// presses "Confirm" (the promise editor keeps Return as a new line). The outcome tiles take no
// keyboard focus: with the focus anywhere but a text field, 1, 2 and 3 press a tile and ← and →
// move the choice along them. The sheet opens with the focus on the row of tiles, and whatever the
// keys act from says the filing line; a screen reader is told the line again at each choice. When
// the next visit in line takes the place of the one committed, a screen reader is told first whose
// visit is up, and the keys go back to the row of tiles, which says its line again only once the
// rep has chosen or gone elsewhere.
FocusScope {
    id: sheet

    required property SessionViewModel session

    readonly property alias model: sheetModel

    implicitWidth: 480
    implicitHeight: 560

    CommitmentsSheetModel {
        id: sheetModel
        session: sheet.session
    }

    Component.onCompleted: outcomes.forceActiveFocus()
    Keys.onPressed: (event) => event.accepted = sheet.outcomeKey(event)
    Keys.onReturnPressed: (event) => event.accepted = sheet.pressConfirm()
    Keys.onEnterPressed: (event) => event.accepted = sheet.pressConfirm()

    // A key for the outcome; a text field keeps its own keys (its digits, its cursor's arrows).
    function outcomeKey(event) {
        const focused = sheet.Window.activeFocusItem
        if ((event.modifiers & ~Qt.KeypadModifier) !== Qt.NoModifier
                || focused instanceof TextInput || focused instanceof TextEdit)
            return false
        if (event.key === Qt.Key_Left || event.key === Qt.Key_Right) {
            sheetModel.step(event.key === Qt.Key_Left ? -1 : 1)
            return true
        }
        const tile = event.key - Qt.Key_1
        if (tile < 0 || tile >= sheetModel.outcomes.length)
            return false
        sheetModel.choose(sheetModel.outcomes[tile].value)
        return true
    }

    function pressConfirm() {
        if (!confirm.enabled)
            return false
        confirm.clicked()
        return true
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ColumnLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 26
            Layout.rightMargin: 26
            Layout.topMargin: 22
            Layout.bottomMargin: 18
            spacing: 3
            StyledText {
                Layout.fillWidth: true
                text: "Before this files"
                size: 20
                color: Style.primary
            }
            StyledText {
                Layout.fillWidth: true
                text: "Thirty seconds now saves somebody reading a transcript later."
                wrapMode: Text.Wrap
                size: Style.body
                color: Style.secondary
            }
        }

        Divider {}

        C.ScrollView {
            id: scroller
            objectName: "scroller"
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: availableWidth
            contentHeight: sections.implicitHeight + 44
            C.ScrollBar.vertical.policy: C.ScrollBar.AlwaysOn

            ColumnLayout {
                id: sections
                x: 26
                y: 22
                width: scroller.availableWidth - 52
                spacing: 26

                Section {
                    title: "How did it end"

                    Repeated {
                        id: outcomes
                        objectName: "outcomes"
                        // The keys came back here as the sheet moved on: the line is the next
                        // visit's, which no choice of the rep's made.
                        property bool lineHeld: false
                        // Where the keys act from as the sheet opens: what a screen reader then
                        // hears, and hears again as the choice changes.
                        Accessible.role: Accessible.Grouping
                        Accessible.name: "How did it end"
                        Accessible.description: lineHeld ? "" : sheetModel.filingLine
                        Accessible.focusable: true
                        onActiveFocusChanged: {
                            if (!activeFocus)
                                lineHeld = false
                        }
                        // Before the scroll view around it takes the arrows.
                        Keys.onPressed: (event) => event.accepted = sheet.outcomeKey(event)
                        Layout.fillWidth: true
                        spacing: 9
                        horizontal: true
                        fill: true
                        equalHeights: true
                        model: sheetModel.outcomes
                        // One outcome: its symbol, label and detail; chosen, it takes the outcome's
                        // colour. A click on the chosen tile un-chooses it; tiles never take the
                        // keyboard focus, but a screen reader can press them.
                        delegate: Rectangle {
                            id: tile
                            required property var modelData
                            readonly property bool chosen: sheetModel.chosen === modelData.value
                            readonly property color tone: Style[modelData.colour]
                            readonly property color ink: chosen ? tone : Style.secondary

                            objectName: "tile-" + modelData.value
                            Accessible.role: Accessible.RadioButton
                            Accessible.name: modelData.label
                            Accessible.description: modelData.detail
                            Accessible.checkable: true
                            Accessible.checked: chosen
                            Accessible.focusable: false
                            Accessible.onPressAction: sheetModel.choose(modelData.value)
                            Accessible.onToggleAction: sheetModel.choose(modelData.value)
                            implicitHeight: tileColumn.implicitHeight + 26
                            radius: 11
                            antialiasing: true
                            color: chosen ? Qt.rgba(tone.r, tone.g, tone.b, 0.14)
                                          : Qt.rgba(Style.secondary.r, Style.secondary.g, Style.secondary.b, 0.07)
                            border.width: chosen ? 1.5 : 0
                            border.color: Qt.rgba(tone.r, tone.g, tone.b, 0.55)
                            Behavior on color { ColorAnimation { duration: 150; easing.type: Easing.OutQuad } }

                            ColumnLayout {
                                id: tileColumn
                                x: 6
                                width: parent.width - 12
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: Style.smallSpacing
                                Icon {
                                    Layout.alignment: Qt.AlignHCenter
                                    name: tile.modelData.icon
                                    size: 17
                                    color: tile.ink
                                }
                                StyledText {
                                    Layout.fillWidth: true
                                    horizontalAlignment: Text.AlignHCenter
                                    text: tile.modelData.label
                                    decorative: true
                                    wrapMode: Text.Wrap
                                    size: Style.callout
                                    font.weight: Font.Medium
                                    color: tile.ink
                                }
                                StyledText {
                                    Layout.fillWidth: true
                                    horizontalAlignment: Text.AlignHCenter
                                    text: tile.modelData.detail
                                    decorative: true
                                    wrapMode: Text.Wrap
                                    size: Style.footnote
                                    color: tile.chosen ? tile.tone : Style.secondary
                                }
                            }

                            TapHandler {
                                onTapped: sheetModel.choose(tile.modelData.value)
                            }
                        }
                    }

                    RowLayout {
                        objectName: "filingLine"
                        Layout.fillWidth: true
                        spacing: Style.smallSpacing
                        Icon {
                            objectName: "filingMark"
                            visible: sheetModel.chosen.length > 0
                            name: "checkmark-circle"
                            size: 12
                            color: visible ? Style[sheetModel.filingColour] : "transparent"
                        }
                        StyledText {
                            objectName: "filingText"
                            Layout.fillWidth: true
                            text: sheetModel.filingLine
                            wrapMode: Text.Wrap
                            size: sheetModel.chosen.length > 0 ? Style.body : Style.footnote
                            font.weight: sheetModel.chosen.length > 0 ? Font.Medium : Font.Normal
                            color: sheetModel.chosen.length > 0 ? Style.primary : Style.secondary
                        }
                    }

                    Note {
                        objectName: "outcomeKeys"
                        text: "Outside a text field: 1, 2 or 3 to choose (again to clear), ← and → to move."
                    }
                }

                Section {
                    title: "Sales promise"

                    UnderlinedField {
                        id: promise
                        objectName: "promise"
                        Layout.fillWidth: true
                        Layout.preferredHeight: 66
                        minLines: 3
                        maxLines: 3
                        text: sheetModel.promise
                        label: "Sales promise"
                        placeholder: "Full tank, tint before pickup, rego sorted…"
                        onEdited: (text) => sheetModel.setPromise(text)
                    }

                    Note { text: "Goes to the top of the note and into HubSpot's own field." }
                }

                Section {
                    title: "Numbers"

                    ColumnLayout {
                        objectName: "numbers"
                        Layout.fillWidth: true
                        spacing: Style.spacing
                        WorksheetRows {
                            spacing: Style.spacing
                            lines: sheetModel.numbers
                            labelWidth: 88
                        }
                    }
                }

                Section {
                    objectName: "onTheCar"
                    visible: sheetModel.onTheCar.length > 0
                    title: "On the car"

                    Repeated {
                        Layout.fillWidth: true
                        spacing: 7
                        model: sheetModel.onTheCar
                        delegate: RowLayout {
                            required property var modelData
                            StyledText {
                                Layout.fillWidth: true
                                text: modelData.label
                                wrapMode: Text.Wrap
                                size: Style.callout
                                color: Style.primary
                            }
                            StyledText {
                                text: modelData.amount
                                mono: true
                                size: Style.callout
                                color: Style.secondary
                            }
                        }
                    }
                }
            }
        }

        Divider {}

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 26
            Layout.rightMargin: 26
            Layout.topMargin: 16
            Layout.bottomMargin: 16
            spacing: 12

            // The keys choose from the footer's buttons too: each says what the visit files as.
            BorderedButton {
                id: nothing
                objectName: "nothingToAdd"
                Accessible.description: sheetModel.filingLine
                large: true
                text: "Nothing to add"
                enabled: sheetModel.present && !sheetModel.committing
                onClicked: sheetModel.nothingToAdd()
            }
            Item { Layout.fillWidth: true }
            BorderedButton {
                id: confirm
                objectName: "confirm"
                Accessible.description: sheetModel.filingLine
                large: true
                prominent: true
                text: "Confirm"
                enabled: sheetModel.present && !sheetModel.committing
                onClicked: sheetModel.confirm()
            }
        }
    }

    // The keyboard's place stays in view, and the page keys scroll.
    ScrollFollow {
        flickable: scroller.contentItem
    }

    // Each choice, by key or by a tile's action, said wherever the focus stands; the line another
    // visit comes with is no choice of the rep's.
    SpokenLine {
        id: filingSaid
        objectName: "filingSaid"
        text: sheetModel.filingLine
    }

    // Whose visit is up when the next takes the place of the one committed, the sheet staying
    // open.
    SpokenLine {
        id: visitSaid
        objectName: "visitSaid"
        text: sheetModel.nextVisit
    }

    Connections {
        target: sheetModel
        function onChose() {
            outcomes.lineHeld = false
            filingSaid.say()
        }
        // Whose visit it is comes first: a reader says each message in full, in the order sent.
        // Then, as when the sheet opens, the keys stand on the row of outcomes, heard without the
        // line the next visit starts with.
        function onMovedOn() {
            visitSaid.say()
            outcomes.lineHeld = true
            outcomes.forceActiveFocus()
        }
    }

    component Divider: Rectangle {
        Layout.fillWidth: true
        implicitHeight: 1
        color: Style.quaternary
    }

    component Note: StyledText {
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        size: Style.footnote
        color: Style.secondary
    }

    // A heading in upper case over its content.
    component Section: ColumnLayout {
        id: section
        property string title
        default property alias content: body.data
        Layout.fillWidth: true
        spacing: 9
        FieldLabel {
            objectName: "heading"
            Layout.fillWidth: true
            text: section.title
        }
        ColumnLayout {
            id: body
            Layout.fillWidth: true
            spacing: 9
        }
    }
}
