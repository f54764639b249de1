import QtQuick
import QtQuick.Layouts
import QtTest
import Kestrove.Design
import Kestrove.TestSupport
import "../../support/keyboard.js" as Keyboard

TestCase {
    id: suite
    name: "Keyboard"
    when: windowShown
    visible: true
    width: 600
    height: 700

    Component { id: spyComponent; SignalSpy {} }

    // One of every control of the design system, as a screen places them.
    Component {
        id: formComponent
        Column {
            spacing: 12
            property string typed
            property string noted
            property real amount: 0
            property var term: null
            property bool comparing: false
            property alias button: button
            property alias close: close
            property alias note: note
            property alias terms: terms
            property alias modes: modes
            property alias record: record

            BorderedButton { id: button; text: "Check in"; help: "Puts the reference on the customer" }
            PlainButton { id: close; symbol: "xmark"; Accessible.name: "Close" }
            FieldBox {
                width: 220
                placeholder: "Type the deal reference"
                text: parent.typed
                onEdited: (text) => parent.typed = text
            }
            UnderlinedField {
                id: note
                width: 220
                label: "Sales promise"
                maxLines: 3
                text: parent.noted
                onEdited: (text) => parent.noted = text
            }
            AmountField {
                label: "Deposit"
                amount: parent.amount
                onAmountEdited: (value) => parent.amount = value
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
            RecordButton { id: record; width: 200; height: 200 }
        }
    }

    function makeForm() {
        const form = createTemporaryObject(formComponent, suite)
        // From the form itself, which takes no Tab, the first Tab goes to its first control.
        form.forceActiveFocus()
        return form
    }

    function test_tabReachesEveryControlInOrderAndEachHasItsName() {
        const form = makeForm()
        compare(Keyboard.tabWalk(suite, Accessibility, form, 9), [
            "Check in", "Close", "Type the deal reference", "Sales promise", "Deposit", "Term", "Mode",
            "Start recording",
            "Check in" // round again
        ])
        compare(Accessibility.faults(form), [])
    }

    function test_tabLeavesTheMultiLineFieldWithoutTypingATab() {
        const form = makeForm()
        verify(Keyboard.tabTo(suite, Accessibility, form, "Sales promise"))
        keyClick("a")
        keyClick(Qt.Key_Tab)
        compare(form.noted, "a")
        compare(Accessibility.describe(Accessibility.focusItem(form)).name, "Deposit")
        keyClick(Qt.Key_Backtab)
        compare(Accessibility.describe(Accessibility.focusItem(form)).name, "Sales promise")
        compare(form.noted, "a")
    }

    function test_theFocusRingShowsOnlyForTheKeyboard() {
        const form = makeForm()
        const ring = findChild(form.button, "focusRing")
        verify(!ring.visible)
        mouseClick(form.button)
        verify(!ring.visible)
        verify(Keyboard.tabTo(suite, Accessibility, form, "Check in"))
        verify(ring.visible)
        compare(ring.radius, 7 + 3)
        compare(ring.border.width, 2)
        verify(Qt.colorEqual(ring.border.color, Style.accent))
        // Its help shows while it holds the focus, as after a hover.
        tryVerify(() => findChild(form.button, "tip").visible)
        keyClick(Qt.Key_Tab)
        verify(!ring.visible)
        verify(findChild(form.close, "focusRing").visible)
        verify(!findChild(form.button, "tip").visible)
    }

    function test_spaceDoesWhatAClickDoes_data() {
        return [
            { tag: "button", name: "Check in", target: "button", signal: "clicked" },
            { tag: "symbol", name: "Close", target: "close", signal: "clicked" },
            { tag: "record", name: "Start recording", target: "record", signal: "clicked" }
        ]
    }

    function test_spaceDoesWhatAClickDoes(data) {
        const form = makeForm()
        const spy = createTemporaryObject(spyComponent, suite, { target: form[data.target], signalName: data.signal })
        verify(Keyboard.tabTo(suite, Accessibility, form, data.name))
        keyClick(Qt.Key_Space)
        compare(spy.count, 1)
    }

    function test_theRecordButtonShowsItsFocus() {
        const form = makeForm()
        const ring = findChild(form.record, "focusRing")
        verify(!ring.visible)
        verify(Keyboard.tabTo(suite, Accessibility, form, "Start recording"))
        verify(ring.visible)
        compare(ring.width, 132 + 6)
    }

    function test_pickersReadWithTheirChoice() {
        const form = makeForm()
        form.term = 3
        // A combo box named by what it chooses, read with the choice it shows.
        const terms = Accessibility.describe(form.terms)
        compare([terms.role, terms.name, terms.description], [Accessible.ComboBox, "Term", "3 years"])
        form.term = null
        compare(Accessibility.describe(form.terms).description, "None")
        // Without a title, the choice is its name.
        const untitled = Accessibility.describe(createTemporaryObject(untitledComponent, suite))
        compare([untitled.role, untitled.name], [Accessible.ComboBox, "Gold Coast"])

        // A group named by what it chooses, read with the segment chosen, as the pop-up is.
        const modes = Accessibility.describe(form.modes)
        compare([modes.role, modes.name, modes.description], [Accessible.Grouping, "Mode", "Single"])
        const single = Accessibility.describe(findChild(form.modes, "segment0"))
        const compareSegment = Accessibility.describe(findChild(form.modes, "segment1"))
        compare([single.role, single.name, single.checked], [Accessible.RadioButton, "Single", true])
        compare([compareSegment.name, compareSegment.checked], ["Compare", false])
        form.comparing = true
        verify(Accessibility.describe(findChild(form.modes, "segment1")).checked)
        compare(Accessibility.describe(form.modes).description, "Compare")
    }

    Component { id: untitledComponent; PopUpPicker { choices: ["Brisbane North", "Gold Coast"]; value: "Gold Coast" } }

    function test_spaceOpensThePopUpAndTheArrowsChoose() {
        const form = makeForm()
        verify(Keyboard.tabTo(suite, Accessibility, form, "Term"))
        verify(findChild(form.terms, "focusRing").visible)
        keyClick(Qt.Key_Space)
        tryVerify(() => form.terms.menu.opened)
        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Return)
        tryVerify(() => !form.terms.menu.visible)
        compare(form.term, 3)
        // The focus is back on the picker, which reads the new choice.
        compare(Accessibility.focusItem(form), form.terms)
        compare(Accessibility.describe(form.terms).description, "3 years")
    }

    // Escape closes the list and keeps the choice; an arrow on the closed face opens the list
    // rather than changing the choice unseen.
    function test_escapeClosesThePopUpWithoutChoosing_data() {
        return [
            { tag: "space", key: Qt.Key_Space },
            { tag: "down", key: Qt.Key_Down },
            { tag: "up", key: Qt.Key_Up }
        ]
    }

    function test_escapeClosesThePopUpWithoutChoosing(data) {
        const form = makeForm()
        form.term = 3
        verify(Keyboard.tabTo(suite, Accessibility, form, "Term"))
        keyClick(data.key)
        tryVerify(() => form.terms.menu.opened)
        compare(form.term, 3)
        keyClick(Qt.Key_Up)
        keyClick(Qt.Key_Escape)
        tryVerify(() => !form.terms.menu.visible)
        compare(form.term, 3)
        compare(form.terms.currentIndex, 1)
        compare(Accessibility.focusItem(form), form.terms)
        verify(findChild(form.terms, "focusRing").visible)
    }

    // Controls that go as they act, each with the control that takes over from it: Start is
    // disabled, the check-in's box hides, a message's list is made anew without it.
    Component {
        id: handOverComponent
        Column {
            id: page
            property var messages: ["A", "B", "C"]
            property int gone: -1
            property alias box: box
            PlainButton { text: "Top" }
            PlainButton { id: start; text: "Start"; onClicked: enabled = false }
            PlainButton { id: menu; text: "More" }
            Column {
                id: box
                PlainButton { text: "Check in"; onClicked: box.visible = false }
            }
            PlainButton { id: promise; text: "Promise" }
            Repeated {
                id: list
                model: page.messages
                PlainButton {
                    required property var modelData
                    required property int index
                    text: "Dismiss " + modelData
                    onClicked: {
                        page.gone = index
                        page.messages = page.messages.filter((message) => message !== modelData)
                    }
                }
            }
            PlainButton { id: add; text: "Add" }
            FocusHandOver { from: start; to: menu }
            FocusHandOver { from: box; to: promise }
            FocusHandOver { from: list; to: () => list.itemAt(page.gone) ?? add }
        }
    }

    function test_aControlThatGoesHandsTheFocusToTheOneThatTakesOver_data() {
        return [
            { tag: "disabled", pressed: "Start", then: "More", next: "Check in" },
            { tag: "hidden", pressed: "Check in", then: "Promise", next: "Dismiss A" },
            { tag: "a list made anew", pressed: "Dismiss B", then: "Dismiss C", next: "Add" },
            { tag: "the last of a list made anew", pressed: "Dismiss C", then: "Add", next: "Top" },
        ]
    }

    function test_aControlThatGoesHandsTheFocusToTheOneThatTakesOver(data) {
        const page = createTemporaryObject(handOverComponent, suite)
        page.forceActiveFocus()
        verify(Keyboard.tabTo(suite, Accessibility, page, data.pressed))
        keyClick(Qt.Key_Space)
        tryVerify(() => Accessibility.describe(Accessibility.focusItem(page)).name === data.then, 5000,
                  Accessibility.describe(Accessibility.focusItem(page)).name)
        verify(findChild(Accessibility.focusItem(page), "focusRing").visible)
        compare(Keyboard.tabWalk(suite, Accessibility, page, 1), [data.next])
    }

    // The focus the user took elsewhere stays there when the control it left goes.
    function test_theFocusTakenElsewhereStays() {
        const page = createTemporaryObject(handOverComponent, suite)
        page.forceActiveFocus()
        verify(Keyboard.tabTo(suite, Accessibility, page, "Check in"))
        keyClick(Qt.Key_Tab)
        page.box.visible = false
        wait(0)
        compare(Accessibility.describe(Accessibility.focusItem(page)).name, "Promise")
        verify(Keyboard.tabTo(suite, Accessibility, page, "Dismiss A"))
        keyClick(Qt.Key_Backtab)
        page.messages = ["B"]
        wait(0)
        compare(Accessibility.describe(Accessibility.focusItem(page)).name, "Promise")
    }

    // A long page: twenty buttons in a scrolling view a few buttons high.
    Component {
        id: pageComponent
        Item {
            width: 300
            height: 200
            property alias flick: flick
            Flickable {
                id: flick
                anchors.fill: parent
                contentHeight: column.height
                clip: true
                Column {
                    id: column
                    spacing: 10
                    Repeater {
                        model: 20
                        BorderedButton { required property int index; text: "Row " + index }
                    }
                }
            }
            ScrollFollow { flickable: flick }
        }
    }

    function test_theFocusedControlIsScrolledIntoViewAndThePageKeysScroll() {
        const page = createTemporaryObject(pageComponent, suite)
        const flick = page.flick
        page.forceActiveFocus()
        compare(flick.contentY, 0)
        const last = Keyboard.tabTo(suite, Accessibility, page, "Row 19", 25)
        verify(last)
        const top = last.mapToItem(flick, 0, 0).y
        verify(top >= 0 && top + last.height <= flick.height, top)
        verify(flick.contentY > 0)
        // Round to the first again: back at the top.
        keyClick(Qt.Key_Tab)
        compare(flick.contentY, 0)
        keyClick(Qt.Key_PageDown)
        compare(flick.contentY, flick.height - 40)
        keyClick(Qt.Key_PageUp)
        compare(flick.contentY, 0)
        keyClick(Qt.Key_PageUp) // already at the top
        compare(flick.contentY, 0)
    }

    // A page whose layout places its controls late: a card that comes in above "Late" pushes it
    // down, and a list of its own a few rows high.
    Component {
        id: latePageComponent
        Item {
            id: latePage
            width: 300
            height: 200
            property alias flick: flick
            property alias list: list
            property real above: 10
            Flickable {
                id: flick
                anchors.fill: parent
                contentHeight: column.implicitHeight
                clip: true
                ColumnLayout {
                    id: column
                    width: flick.width
                    spacing: 10
                    BorderedButton { text: "Top" }
                    Item { Layout.preferredHeight: latePage.above }
                    BorderedButton { text: "Late" }
                    Flickable {
                        id: list
                        Layout.fillWidth: true
                        Layout.preferredHeight: 60
                        contentHeight: rows.height
                        clip: true
                        Column {
                            id: rows
                            spacing: 10
                            Repeater {
                                model: 6
                                BorderedButton { required property int index; text: "Row " + index }
                            }
                        }
                    }
                    Repeated {
                        model: 6
                        BorderedButton { required property int index; text: "Below " + index }
                    }
                }
            }
            ScrollFollow { flickable: flick }
        }
    }

    // The focused control is followed while a late arrangement moves it, until the focus leaves it
    // or the user scrolls the page.
    function test_aControlALateArrangementMovesIsFollowed_data() {
        return [
            { tag: "moved", leave: null, follows: true },
            { tag: "focus taken back", leave: Qt.Key_Backtab, follows: false },
            { tag: "page keys", leave: Qt.Key_PageDown, follows: false },
        ]
    }

    function test_aControlALateArrangementMovesIsFollowed(data) {
        const page = createTemporaryObject(latePageComponent, suite)
        const flick = page.flick
        page.forceActiveFocus()
        const late = Keyboard.tabTo(suite, Accessibility, page, "Late")
        verify(late)
        verify(Keyboard.inView(late))
        if (data.leave !== null)
            keyClick(data.leave)
        const scrolled = flick.contentY
        page.above = 400
        Accessibility.settle(page)
        verify(late.mapToItem(flick.contentItem, 0, 0).y > 400)
        if (data.follows)
            verify(Keyboard.inView(late), flick.contentY)
        else
            compare(flick.contentY, scrolled)
    }

    // A control that took the focus below the fold and that a late arrangement then moves into
    // view leaves the page where it stood when the focus came (a sheet opening onto its first
    // control shows its heading).
    function test_aControlMovedBackIntoViewLeavesThePageAsItWas() {
        const page = createTemporaryObject(latePageComponent, suite, { above: 400 })
        const flick = page.flick
        page.forceActiveFocus()
        compare(flick.contentY, 0)
        const late = Keyboard.tabTo(suite, Accessibility, page, "Late")
        verify(late)
        verify(flick.contentY > 0)
        page.above = 10
        Accessibility.settle(page)
        verify(Keyboard.inView(late))
        compare(flick.contentY, 0)
    }

    // A list the user scrolls inside the page is not scrolled back to the row with the focus.
    function test_aListScrolledByHandStaysWhereItWasScrolled() {
        const page = createTemporaryObject(latePageComponent, suite)
        page.forceActiveFocus()
        verify(Keyboard.tabTo(suite, Accessibility, page, "Row 0"))
        page.list.contentY = 60
        Accessibility.settle(page)
        compare(page.list.contentY, 60)
    }

    // A page of the same kind with scrolling areas of its own: a list a few rows high and a strip
    // that scrolls sideways, and the page's one follower.
    Component {
        id: nestedComponent
        Item {
            width: 300
            height: 200
            property alias flick: flick
            property alias list: list
            property alias strip: strip
            Flickable {
                id: flick
                anchors.fill: parent
                contentHeight: column.height
                clip: true
                Column {
                    id: column
                    width: flick.width
                    spacing: 10
                    BorderedButton { text: "Top" }
                    Flickable {
                        id: list
                        width: parent.width
                        height: 90
                        contentHeight: rows.height
                        clip: true
                        Column {
                            id: rows
                            spacing: 10
                            Repeater {
                                model: 8
                                BorderedButton { required property int index; text: "Row " + index }
                            }
                        }
                    }
                    Flickable {
                        id: strip
                        width: parent.width
                        height: 40
                        contentWidth: cars.width
                        clip: true
                        Row {
                            id: cars
                            spacing: 10
                            Repeater {
                                model: 6
                                BorderedButton { required property int index; text: "Car " + index }
                            }
                        }
                    }
                    Repeater {
                        model: 4
                        BorderedButton { required property int index; text: "After " + index }
                    }
                }
            }
            ScrollFollow { flickable: flick }
        }
    }

    // Each control Tab reaches shows whole, inside the areas around it as well as on the page.
    function test_theScrollingAreasInsideAPageFollowToo() {
        const page = createTemporaryObject(nestedComponent, suite)
        page.forceActiveFocus()
        compare(Keyboard.walkFaults(suite, Accessibility, page), [])
        // The walk came round to the top; the list and the strip stay at their ends.
        compare(page.flick.contentY, 0)
        verify(page.list.contentY > 0)
        verify(page.strip.contentX > 0)
        // Round again, the first row comes back into its list.
        verify(Keyboard.tabTo(suite, Accessibility, page, "Row 0"))
        compare(page.list.contentY, 0)
    }

    // Read-only text a user may copy, between two buttons, and a field to paste into.
    Component {
        id: copyComponent
        Column {
            spacing: 12
            property alias reference: reference
            property alias labelled: labelled
            property alias scratch: scratch
            BorderedButton { text: "Before" }
            SelectableText { id: reference; text: "DL-20417" }
            SelectableText { id: labelled; text: "jo@example.com"; accessibleName: "Signed in as jo@example.com" }
            BorderedButton { text: "After" }
            TextEdit { id: scratch; width: 200; height: 20 }
        }
    }

    function test_selectableTextIsSelectedAndCopiedFromTheKeyboard_data() {
        return [
            { tag: "its text", target: "reference", name: "DL-20417" },
            { tag: "a label", target: "labelled", name: "Signed in as jo@example.com" }
        ]
    }

    function test_selectableTextIsSelectedAndCopiedFromTheKeyboard(data) {
        const form = createTemporaryObject(copyComponent, suite)
        form.forceActiveFocus()
        const text = form[data.target]
        const original = text.text
        verify(Keyboard.tabTo(suite, Accessibility, form, data.name, 6))
        verify(text.activeFocus)
        const read = Accessibility.describe(text)
        compare(read.role, Accessible.EditableText)
        verify(findChild(text, "focusRing").visible)

        keyClick(Qt.Key_A, Qt.ControlModifier)
        compare(text.selectedText, original)
        keyClick(Qt.Key_C, Qt.ControlModifier)
        form.scratch.paste()
        compare(form.scratch.text, original)

        // Typing, deleting and pasting leave it as it was; Shift+arrows still select.
        keyClick(Qt.Key_X)
        keyClick(Qt.Key_Backspace)
        keyClick(Qt.Key_V, Qt.ControlModifier)
        compare(text.text, original)
        keyClick(Qt.Key_Home)
        keyClick(Qt.Key_Right, Qt.ShiftModifier)
        keyClick(Qt.Key_Right, Qt.ShiftModifier)
        compare(text.selectedText, original.substring(0, 2))
        compare(text.text, original)
    }

    function test_selectableTextShowsTheRingOnlyForTheKeyboard() {
        const form = createTemporaryObject(copyComponent, suite)
        const ring = findChild(form.reference, "focusRing")
        mouseClick(form.reference)
        verify(form.reference.activeFocus)
        verify(!ring.visible)
        form.forceActiveFocus()
        verify(Keyboard.tabTo(suite, Accessibility, form, "DL-20417", 6))
        verify(ring.visible)
        keyClick(Qt.Key_Tab)
        verify(!ring.visible)
    }
}
