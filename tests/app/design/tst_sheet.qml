import QtQuick
import QtQuick.Window
import QtTest
import Kestrove.Design

TestCase {
    id: suite
    name: "SheetAndPopover"
    when: windowShown
    visible: true
    width: 600
    height: 400

    // A page with its sheet, as a screen declares one: shown while the page says so, a field and a
    // default button inside, and a second sheet that opens over the first.
    Component {
        id: pageComponent
        Item {
            id: page
            property bool showing: true
            property bool showingInner: false
            property int confirmed: 0
            property int dismissals: 0
            // False for a caller that keeps the sheet up after a dismissal (it commits first).
            property bool letsGo: true
            property alias sheet: sheet
            property alias inner: inner
            property alias confirm: confirm
            property alias field: field
            property alias search: search
            property int searched: 0
            property alias promise: promise
            property alias picker: picker

            Sheet {
                id: sheet
                width: 480
                height: 560
                shown: page.showing
                defaultButton: confirm
                onDismissed: {
                    page.dismissals += 1
                    if (page.letsGo)
                        page.showing = false
                }

                Column {
                    FieldBox { id: field; width: 200 }
                    FieldBox { id: search; width: 200; keepsReturn: true; onAccepted: page.searched += 1 }
                    UnderlinedField { id: promise; width: 200; maxLines: 3 }
                    PopUpPicker { id: picker; title: "Term"; choices: ["None", "3 years"]; value: "None" }
                    PlainButton { id: confirm; text: "Confirm"; onClicked: page.confirmed += 1 }
                }

                Sheet {
                    id: inner
                    width: 360
                    height: 300
                    shown: page.showingInner
                    onDismissed: page.showingInner = false
                }
            }
        }
    }

    // Until the window has taken the focus, keys go nowhere (`active` may say true before that).
    function activate(window) {
        window.requestActivate()
        tryVerify(() => window.activeFocusItem !== null)
    }

    function test_sheetIsAFixedDialogOverItsWindow() {
        const page = createTemporaryObject(pageComponent, suite)
        const sheet = page.sheet
        verify(sheet.visible)
        compare(sheet.transientParent, suite.Window.window)
        compare(sheet.modality, Qt.WindowModal)
        compare(sheet.minimumWidth, 480)
        compare(sheet.maximumWidth, 480)
        compare(sheet.minimumHeight, 560)
        compare(sheet.maximumHeight, 560)
        page.showing = false
        verify(!sheet.visible)
        page.showing = true
        verify(sheet.visible)
    }

    function test_aSheetMadeBeforeItsPageIsInAWindowShowsWithIt() {
        const page = createTemporaryObject(pageComponent, null)
        page.parent = suite
        tryCompare(page.sheet, "transientParent", suite.Window.window)
        wait(0) // what the page's new window sets off runs
        verify(page.sheet.visible)
    }

    function test_returnPressesTheDefaultButton() {
        const page = createTemporaryObject(pageComponent, suite)
        activate(page.sheet)
        keyClick(Qt.Key_Return)
        compare(page.confirmed, 1)
        keyClick(Qt.Key_Enter)
        compare(page.confirmed, 2)

        // From a one-line field too; a multi-line one takes Return as a new line.
        page.field.forceActiveFocus()
        keyClick("a")
        keyClick(Qt.Key_Return)
        compare(page.confirmed, 3)
        page.promise.forceActiveFocus()
        keyClick("b")
        keyClick(Qt.Key_Return)
        compare(page.confirmed, 3)
        compare(page.promise.text, "b\n")

        // A field that keeps Return answers it itself, and the sheet stays.
        page.search.forceActiveFocus()
        keyClick("c")
        keyClick(Qt.Key_Return)
        keyClick(Qt.Key_Enter)
        compare(page.searched, 2)
        compare(page.confirmed, 3)
        verify(page.sheet.visible)

        // From a pop-up picker whose list is closed; while it is open, Return picks.
        page.picker.forceActiveFocus()
        keyClick(Qt.Key_Return)
        compare(page.confirmed, 4)
        verify(!page.picker.menu.visible)
        keyClick(Qt.Key_Space)
        tryVerify(() => page.picker.menu.opened)
        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Return)
        tryVerify(() => !page.picker.menu.visible)
        compare(page.picker.value, "3 years")
        compare(page.confirmed, 4)

        // A disabled default button is not pressed.
        page.field.forceActiveFocus()
        page.confirm.enabled = false
        keyClick(Qt.Key_Return)
        compare(page.confirmed, 4)
        verify(page.sheet.visible)
    }

    function test_escapeAndTheWindowsCloseAreOneDismissal() {
        const page = createTemporaryObject(pageComponent, suite)
        const sheet = page.sheet
        activate(sheet)
        page.field.forceActiveFocus()
        keyClick(Qt.Key_Escape)
        compare(page.dismissals, 1)
        compare(page.confirmed, 0)
        verify(!sheet.visible)

        page.showing = true
        activate(sheet)
        sheet.close() // the window manager's close
        compare(page.dismissals, 2)
        verify(!sheet.visible)
    }

    function test_theWindowStaysUntilTheCallerLetsItGo() {
        const page = createTemporaryObject(pageComponent, suite)
        const sheet = page.sheet
        page.letsGo = false
        activate(sheet)
        sheet.close()
        keyClick(Qt.Key_Escape)
        compare(page.dismissals, 2)
        verify(sheet.visible)
        page.showing = false
        verify(!sheet.visible)
    }

    function test_aSheetOpensOverAnother() {
        const page = createTemporaryObject(pageComponent, suite)
        page.showingInner = true
        const inner = page.inner
        verify(inner.visible)
        compare(inner.transientParent, page.sheet)
        activate(inner)
        keyClick(Qt.Key_Escape)
        verify(!inner.visible)
        compare(page.showingInner, false)
        verify(page.sheet.visible)
        compare(page.dismissals, 0)
    }

    // A button with its popover, as the deal builder's pay button has one.
    Component {
        id: popoverComponent
        Item {
            id: page
            width: 600
            height: 400
            property bool showing: false
            property alias button: button
            property alias popover: popover
            property alias elsewhere: elsewhere

            PlainButton {
                id: button
                x: 200
                y: 40
                text: "Pay"
                onClicked: page.showing = !page.showing
            }
            Rectangle { id: elsewhere; x: 20; y: 300; width: 60; height: 40 }
            Popover {
                id: popover
                anchor: button
                shown: page.showing
                onDismissed: page.showing = false
                Text { text: "What this deal pays"; width: 200 }
            }
        }
    }

    function test_popoverHangsFromItsButtonAndClosesOnAClickOutside() {
        const page = createTemporaryObject(popoverComponent, suite)
        activate(suite.Window.window)
        const popover = page.popover
        mouseClick(page.button)
        compare(page.showing, true)
        tryCompare(popover, "opened", true)
        const panel = popover.background.mapToItem(page, 0, 0)
        verify(panel.y >= page.button.y + page.button.height)
        fuzzyCompare(panel.x + popover.background.width / 2, page.button.x + page.button.width / 2, 1)

        mouseClick(popover.contentItem) // inside: stays
        compare(popover.visible, true)
        mouseClick(page.elsewhere)
        tryCompare(popover, "visible", false)
        compare(page.showing, false)
    }

    function test_popoverButtonTogglesItAndEscapeClosesIt() {
        const page = createTemporaryObject(popoverComponent, suite)
        activate(suite.Window.window)
        const popover = page.popover
        mouseClick(page.button)
        tryCompare(popover, "opened", true)
        mouseClick(page.button) // the button's own click closes it, and does not reopen it
        tryCompare(popover, "visible", false)
        compare(page.showing, false)

        page.showing = true
        tryCompare(popover, "opened", true)
        keyClick(Qt.Key_Escape)
        tryCompare(popover, "visible", false)
        compare(page.showing, false)
    }
}
