import QtQuick
import QtQuick.Controls
import QtTest
import Kestrove.Design

TestCase {
    id: suite
    name: "ButtonsAndPickers"
    when: windowShown
    visible: true
    width: 600
    height: 400

    Component { id: spyComponent; SignalSpy {} }
    Component { id: buttonComponent; PlainButton {} }

    // A caller whose own values are bound into the pickers and written back on every pick.
    Component {
        id: pickersComponent
        Column {
            spacing: 20
            property bool comparing: false
            property var term: null
            property alias modes: modes
            property alias terms: terms

            SegmentedPicker {
                id: modes
                width: 148
                choices: [{ label: "Single", value: false }, { label: "Compare", value: true }]
                value: parent.comparing
                onPicked: (value) => parent.comparing = value
            }
            PopUpPicker {
                id: terms
                choices: [{ label: "None", value: null }, { label: "3 years", value: 3 }, { label: "5 years", value: 5 }]
                value: parent.term
                onPicked: (value) => parent.term = value
            }
        }
    }

    Component {
        id: menuComponent
        Item {
            property var chosen: []
            property alias button: button
            MenuButton {
                id: button
                x: 10
                y: 10
                symbol: "ellipsis"
                Action { text: "Open the deal in HubSpot"; onTriggered: button.parent.chosen = button.parent.chosen.concat(["open"]) }
                Action { text: "Mark as no show"; onTriggered: button.parent.chosen = button.parent.chosen.concat(["no show"]) }
                MenuDivider {}
                Action { property bool destructive: true; text: "Take the seat back" }
            }
        }
    }

    function test_plainButtonClicksAndKeepsTheFieldsFocus() {
        const field = createTemporaryObject(fieldComponent, suite)
        const button = createTemporaryObject(buttonComponent, suite, { text: "Clear", y: 100 })
        const spy = createTemporaryObject(spyComponent, suite, { target: button, signalName: "clicked" })
        field.forceActiveFocus()
        mouseClick(button)
        compare(spy.count, 1)
        verify(field.focused)

        button.enabled = false
        mouseClick(button)
        compare(spy.count, 1)
    }
    Component { id: fieldComponent; FieldBox { width: 200 } }

    function test_plainButtonShowsTextsAsTheyAre() {
        const button = createTemporaryObject(buttonComponent, suite, { text: "<b>Jo</b> Smith", link: true })
        const label = findChild(button, "label")
        compare(label.textFormat, Text.PlainText)
        compare(String(label.color), String(Style.accent))
        verify(!findChild(button, "symbol").visible)
    }

    function test_helpTipShowsAfterTheHoverDelay() {
        const button = createTemporaryObject(buttonComponent, suite,
            { text: "Pay", help: "What does this deal pay me?", x: 50, y: 50 })
        const tip = findChild(button, "tip")
        compare(tip.visible, false)
        mouseMove(button, 5, 5)
        tryCompare(tip, "visible", true)
        compare(tip.text, "What does this deal pay me?")
        compare(findChild(button, "tipText").textFormat, Text.PlainText)
        mouseMove(suite, 590, 390)
        tryCompare(tip, "visible", false)
    }

    function test_segmentedPickerWritesItsValue() {
        const page = createTemporaryObject(pickersComponent, suite)
        const modes = page.modes
        compare(modes.currentIndex, 0)
        mouseClick(findChild(modes, "segment1"))
        compare(page.comparing, true)
        compare(modes.currentIndex, 1)
        page.comparing = false // the binding still holds
        compare(modes.currentIndex, 0)

        modes.forceActiveFocus()
        keyClick(Qt.Key_Right)
        compare(page.comparing, true)
        keyClick(Qt.Key_Right) // already the last
        compare(page.comparing, true)
        keyClick(Qt.Key_Left)
        compare(page.comparing, false)

        modes.enabled = false
        mouseClick(findChild(modes, "segment1"))
        compare(page.comparing, false)
    }

    function test_segmentedPickerOfTextsWithoutACaller() {
        const picker = createTemporaryObject(segmentedComponent, suite)
        compare(picker.currentIndex, -1)
        verify(!findChild(picker, "thumb").visible)
        mouseClick(findChild(picker, "segment2"))
        compare(picker.value, "NSW")
        compare(picker.currentIndex, 2)
    }
    Component { id: segmentedComponent; SegmentedPicker { width: 215; choices: ["QLD", "VIC", "NSW", "CEO"] } }

    function test_popUpPickerListsTheChoicesAndWritesTheOnePicked() {
        const page = createTemporaryObject(pickersComponent, suite)
        const terms = page.terms
        compare(terms.currentIndex, 0) // null is "None"
        compare(findChild(terms, "label").text, "None")
        // Closed, the list has no rows to tell a screen reader of: they are made as it first opens.
        compare(terms.menu.count, 0)
        mouseClick(terms)
        const menu = terms.menu
        tryCompare(menu, "opened", true)
        // Its rows are made as it opens: a click waits until they are drawn, as a hand would.
        waitForRendering(menu.contentItem)
        compare(menu.count, 3)
        verify(menu.itemAt(0).checked)
        verify(!menu.itemAt(2).checked)
        compare(menu.itemAt(2).text, "5 years")

        mouseClick(menu.itemAt(2))
        tryCompare(menu, "visible", false)
        compare(page.term, 5)
        compare(findChild(terms, "label").text, "5 years")

        mouseClick(terms)
        tryCompare(menu, "opened", true)
        verify(menu.itemAt(2).checked)
        verify(!menu.itemAt(0).checked)
        mouseClick(menu.itemAt(0))
        compare(page.term, null)

        page.term = 3 // changed elsewhere
        compare(findChild(terms, "label").text, "3 years")
    }

    function test_popUpPickerFollowsItsChoices() {
        const page = createTemporaryObject(pickersComponent, suite)
        const terms = page.terms
        page.term = 7
        compare(findChild(terms, "label").text, "")
        terms.choices = [{ label: "7 years", value: 7 }]
        compare(findChild(terms, "label").text, "7 years")
        mouseClick(terms)
        tryCompare(terms.menu, "opened", true)
        compare(terms.menu.count, 1)
        terms.choices = [{ label: "7 years", value: 7 }, { label: "8 years", value: 8 }]
        compare(terms.menu.count, 2)
    }

    // The label with the most characters is not the widest: every label still shows whole.
    function test_popUpPickerIsWideEnoughForEveryLabel() {
        const picker = createTemporaryObject(widthsComponent, suite)
        const label = findChild(picker, "label")
        for (const choice of picker.choices) {
            picker.value = choice
            compare(label.text, choice)
            verify(!label.truncated, choice)
            verify(label.width >= label.implicitWidth, choice)
        }
    }
    Component { id: widthsComponent; PopUpPicker { choices: ["None", "illiterate liability", "WMW WMW WMW"] } }

    // The same for the segments, whichever is chosen.
    function test_segmentedPickerShowsEveryLabelWhole() {
        const picker = createTemporaryObject(segmentWidthsComponent, suite)
        for (let chosen = 0; chosen < picker.count; ++chosen) {
            picker.value = picker.choices[chosen]
            for (let i = 0; i < picker.count; ++i) {
                const label = findChild(findChild(picker, "segment" + i), "label")
                verify(!label.truncated, label.text)
            }
        }
    }
    Component { id: segmentWidthsComponent; SegmentedPicker { choices: ["fill in till", "WMWMWM"] } }

    function test_menuButtonOpensItsActionsAndClosesOnItsOwnClick() {
        const page = createTemporaryObject(menuComponent, suite)
        const button = page.button
        mouseClick(button)
        const menu = button.menu
        tryCompare(menu, "opened", true)
        compare(menu.count, 4)
        compare(menu.itemAt(1).text, "Mark as no show")
        compare(menu.actionAt(2), null)
        // A destructive action is drawn in the destructive colour, plain ones in the primary.
        compare(String(menu.itemAt(1).contentItem.color), String(Style.primary))
        compare(String(menu.itemAt(3).contentItem.color), String(Style.recording))
        verify(menu.y >= button.height)
        // The divider spans the menu in the design's divider colour, and the menu is only as wide
        // as its widest entry.
        const divider = menu.itemAt(2)
        compare(divider.width, menu.availableWidth)
        compare(String(divider.contentItem.color), String(Style.quaternary))
        compare(menu.width, menu.itemAt(0).implicitWidth + menu.leftPadding + menu.rightPadding)
        mouseClick(button)
        tryCompare(menu, "visible", false)

        mouseClick(button)
        tryCompare(menu, "opened", true)
        mouseClick(menu.itemAt(1))
        tryCompare(menu, "visible", false)
        compare(page.chosen, ["no show"])
    }

    // From the keyboard the menu opens with Space and gives the keyboard back to its button when
    // it closes, whether an entry was chosen or not.
    function test_theMenuGivesTheKeyboardBackToItsButton_data() {
        return [
            { tag: "escape", keys: [Qt.Key_Escape], chosen: [] },
            { tag: "entry", keys: [Qt.Key_Down, Qt.Key_Return], chosen: ["open"] }
        ]
    }

    function test_theMenuGivesTheKeyboardBackToItsButton(data) {
        const page = createTemporaryObject(menuComponent, suite)
        const button = page.button
        button.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Space)
        tryCompare(button.menu, "opened", true)
        for (const key of data.keys)
            keyClick(key)
        tryCompare(button.menu, "visible", false)
        compare(page.chosen, data.chosen)
        verify(button.activeFocus)
        compare(button.focusReason, Qt.TabFocusReason)
    }
}
