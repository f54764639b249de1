import QtQuick
import QtQuick.Controls as C
import QtTest
import Kestrove.Design
import Kestrove.TestSupport

// What a screen reader's actions do: pressing a control through its accessible action does what a
// click does, once, and toggles what can be checked.
TestCase {
    id: suite
    name: "Actions"
    when: windowShown
    visible: true
    width: 600
    height: 500

    Component { id: spyComponent; SignalSpy {} }

    Component {
        id: formComponent
        Column {
            spacing: 12
            property var term: null
            property bool comparing: false
            property int chosen: 0
            property alias plain: plain
            property alias bordered: bordered
            property alias menuButton: menuButton
            property alias checkable: checkable
            property alias tickRow: tickRow
            property alias terms: terms
            property alias modes: modes
            property alias record: record

            PlainButton { id: plain; symbol: "xmark"; Accessible.name: "Close" }
            BorderedButton { id: bordered; text: "Confirm"; prominent: true }
            MenuButton {
                id: menuButton
                text: "Menu"
                C.Action { text: "Choose"; onTriggered: menuButton.parent.chosen += 1 }
            }
            PlainButton { id: checkable; text: "Follow ups"; checkable: true }
            // A row read as a check box whose click ticks what it shows, as the seats' rows do.
            PlainButton {
                id: tickRow
                property bool ticked: false
                text: "Ann Lee"
                checkable: true
                checked: ticked
                Accessible.checkable: true
                Accessible.checked: ticked
                onClicked: ticked = !ticked
            }
            PopUpPicker {
                id: terms
                title: "Term"
                choices: [{ label: "None", value: null }, { label: "3 years", value: 3 }]
                value: parent.term
                onPicked: (value) => parent.term = value
            }
            SegmentedPicker {
                id: modes
                width: 148
                title: "Mode"
                choices: [{ label: "Single", value: false }, { label: "Compare", value: true }]
                value: parent.comparing
                onPicked: (value) => parent.comparing = value
            }
            RecordButton { id: record; width: 120; height: 120 }
        }
    }

    // Buttons of an exclusive group whose check is the chosen value's, as the accent swatches are.
    Component {
        id: exclusiveComponent
        Row {
            id: group
            property int chosen: 0
            property alias first: first
            property alias second: second
            PlainButton {
                id: first
                text: "First"
                checkable: true
                autoExclusive: true
                checked: group.chosen === 0
                onClicked: group.chosen = 0
            }
            PlainButton {
                id: second
                text: "Second"
                checkable: true
                autoExclusive: true
                checked: group.chosen === 1
                onClicked: group.chosen = 1
            }
        }
    }

    function test_pressingAButtonDoesWhatAClickDoesOnce_data() {
        return [
            { tag: "plain", target: "plain" },
            { tag: "bordered", target: "bordered" },
            { tag: "record", target: "record" }
        ]
    }

    function test_pressingAButtonDoesWhatAClickDoesOnce(data) {
        const form = createTemporaryObject(formComponent, suite)
        const spy = createTemporaryObject(spyComponent, suite, { target: form[data.target], signalName: "clicked" })
        verify(Accessibility.act(form[data.target], "Press"))
        compare(spy.count, 1)
        wait(0)
        compare(spy.count, 1)
    }

    function test_pressingAMenuButtonOpensItsMenu() {
        const form = createTemporaryObject(formComponent, suite)
        verify(Accessibility.act(form.menuButton, "Press"))
        tryVerify(() => form.menuButton.menu.opened)
        verify(Accessibility.act(form.menuButton, "Press"))
        tryVerify(() => !form.menuButton.menu.visible)
        compare(form.chosen, 0)
    }

    // The rows of an open menu, the menu button's and the pop-up picker's, are pressed as clicked.
    function test_pressingAMenuRowTriggersItOnce() {
        const form = createTemporaryObject(formComponent, suite)
        verify(Accessibility.act(form.menuButton, "Press"))
        tryVerify(() => form.menuButton.menu.opened)
        verify(Accessibility.act(form.menuButton.menu.itemAt(0), "Press"))
        compare(form.chosen, 1)
        tryVerify(() => !form.menuButton.menu.visible)

        verify(Accessibility.act(form.terms, "Press"))
        tryVerify(() => form.terms.menu.opened)
        verify(Accessibility.act(form.terms.menu.itemAt(1), "Press"))
        compare(form.term, 3)
        tryVerify(() => !form.terms.menu.visible)
    }

    function test_aCheckableButtonTogglesByPressAndByToggle() {
        const form = createTemporaryObject(formComponent, suite)
        const spy = createTemporaryObject(spyComponent, suite, { target: form.checkable, signalName: "clicked" })
        verify(Accessibility.act(form.checkable, "Press"))
        verify(form.checkable.checked)
        verify(Accessibility.describe(form.checkable).checked)
        compare(spy.count, 1)
        verify(Accessibility.act(form.checkable, "Toggle"))
        verify(!form.checkable.checked)
        compare(spy.count, 2)
    }

    function test_aRowReadAsCheckedTicksByPressAndByToggle() {
        const form = createTemporaryObject(formComponent, suite)
        compare(Accessibility.describe(form.tickRow).role, Accessible.CheckBox)
        verify(Accessibility.act(form.tickRow, "Toggle"))
        verify(form.tickRow.ticked)
        verify(Accessibility.describe(form.tickRow).checked)
        verify(Accessibility.act(form.tickRow, "Press"))
        verify(!form.tickRow.ticked)
        verify(!Accessibility.describe(form.tickRow).checked)
    }

    function test_aDisabledButtonDoesNothing() {
        const form = createTemporaryObject(formComponent, suite)
        form.bordered.enabled = false
        const spy = createTemporaryObject(spyComponent, suite, { target: form.bordered, signalName: "clicked" })
        Accessibility.act(form.bordered, "Press")
        compare(spy.count, 0)
    }

    function test_pressingOrTogglingASegmentChoosesIt_data() {
        return [{ tag: "press", action: "Press" }, { tag: "toggle", action: "Toggle" }]
    }

    function test_pressingOrTogglingASegmentChoosesIt(data) {
        const form = createTemporaryObject(formComponent, suite)
        const spy = createTemporaryObject(spyComponent, suite, { target: form.modes, signalName: "picked" })
        verify(Accessibility.act(findChild(form.modes, "segment1"), data.action))
        verify(form.comparing)
        compare(spy.count, 1)
        verify(Accessibility.describe(findChild(form.modes, "segment1")).checked)
    }

    function test_pressingAPopUpPickerOpensItsList() {
        const form = createTemporaryObject(formComponent, suite)
        verify(Accessibility.act(form.terms, "Press"))
        tryVerify(() => form.terms.menu.opened)
        compare(form.term, null)
    }

    // A click on the checked button of an exclusive group leaves it checked; so do a press and a
    // toggle, and each chooses another button as a click does.
    function test_theCheckedButtonOfAnExclusiveGroupStaysChecked_data() {
        return [{ tag: "click", action: "" }, { tag: "press", action: "Press" }, { tag: "toggle", action: "Toggle" }]
    }

    function test_theCheckedButtonOfAnExclusiveGroupStaysChecked(data) {
        const group = createTemporaryObject(exclusiveComponent, suite)
        const act = (button) => data.action ? verify(Accessibility.act(button, data.action)) : mouseClick(button)
        act(group.first)
        compare(group.chosen, 0)
        compare([group.first.checked, group.second.checked], [true, false])
        act(group.second)
        compare(group.chosen, 1)
        compare([group.first.checked, group.second.checked], [false, true])
        act(group.second)
        compare([group.first.checked, group.second.checked], [false, true])
    }
}
