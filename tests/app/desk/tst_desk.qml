import QtQuick
import QtTest
import Kestrove.Desk
import Kestrove.TestStage
import Kestrove.TestSupport
import "../../support/keyboard.js" as Keyboard

TestCase {
    id: suite
    name: "Desk"
    when: windowShown
    visible: true
    width: 620
    height: 700

    Component { id: panelComponent; RecordPanel { width: 560; session: DeskStage.session } }
    Component { id: stripComponent; CustomerStrip { width: 560; session: DeskStage.session } }
    Component { id: failureComponent; FailureCard { width: 420; session: DeskStage.session } }
    Component { id: cardComponent; CarCard { width: 560; session: DeskStage.session; deal: DeskStage.session.desk.currentDeal } }

    function init() {
        DeskStage.reset()
    }

    // Types `text` key by key into whichever item has the keyboard.
    function type(text) {
        for (const c of text)
            keyClick(c === " " ? Qt.Key_Space : c)
    }

    // The field has the keyboard before keys are sent to it.
    function typeInto(field, text) {
        field.forceActiveFocus()
        tryVerify(() => field.focused)
        type(text)
    }

    function test_returnInTheTypedReferenceReachesTheController() {
        DeskStage.start([""])
        const panel = createTemporaryObject(panelComponent, suite)
        const box = findChild(panel, "whichDeal")
        verify(box.visible)
        const field = findChild(panel, "liveReference")
        const checkIn = findChild(panel, "checkInButton")
        verify(!checkIn.enabled)
        typeInto(field, "  ")
        compare(DeskStage.session.desk.liveReference, "  ")
        verify(!checkIn.enabled)
        DeskStage.session.desk.liveReference = " \t "
        verify(!checkIn.enabled)
        DeskStage.session.desk.liveReference = ""
        typeInto(field, "lfcydj")
        verify(checkIn.enabled)
        keyClick(Qt.Key_Return)
        // The controller put the reference on the customer and emptied the field.
        tryVerify(() => DeskStage.references()[0] === "lfcydj")
        compare(DeskStage.session.desk.liveReference, "")
        compare(field.text, "")
    }

    function test_theDealReferenceEntryWritesThroughAndReturnDoesNothing() {
        const panel = createTemporaryObject(panelComponent, suite)
        const entry = findChild(panel, "manualEntry")
        verify(entry.visible)
        verify(!findChild(panel, "whichDeal").visible)
        typeInto(entry, "LFCYDJ")
        compare(DeskStage.session.desk.manualEntry, "LFCYDJ")
        keyClick(Qt.Key_Return)
        compare(DeskStage.customers(), 0)
        compare(DeskStage.session.desk.manualEntry, "LFCYDJ")
    }

    function test_recordStartsAndStopsTheVisit() {
        const panel = createTemporaryObject(panelComponent, suite)
        DeskStage.session.desk.manualEntry = "abc123"
        mouseClick(findChild(panel, "recordButton"))
        compare(DeskStage.customers(), 1)
        compare(DeskStage.references(), ["abc123"])
        tryVerify(() => findChild(panel, "headline").text === "With ABC123")
        verify(findChild(panel, "pauseButton").visible)
        verify(findChild(panel, "salesPromise").visible)
        verify(!findChild(panel, "dealReferenceEntry").visible)
        mouseClick(findChild(panel, "recordButton"))
        compare(DeskStage.customers(), 0)
        tryVerify(() => findChild(panel, "headline").text === "Ready when you are")
    }

    function test_anotherCustomerOpensFocusedAndAddsTheTrimmedReference() {
        DeskStage.start(["first"])
        const strip = createTemporaryObject(stripComponent, suite)
        mouseClick(findChild(strip, "anotherCustomer"))
        const field = findChild(strip, "reference")
        tryVerify(() => field.visible && field.focused)
        type("  ab12 ")
        keyClick(Qt.Key_Return)
        compare(DeskStage.customers(), 2)
        compare(DeskStage.references(), ["first", "ab12"])
        compare(DeskStage.walkUps(), [false, false])
        compare(DeskStage.current(), 1)
        // Closed and emptied.
        tryVerify(() => findChild(strip, "anotherCustomer").visible)
        verify(!findChild(strip, "adding").visible)
        mouseClick(findChild(strip, "anotherCustomer"))
        tryVerify(() => findChild(strip, "reference").focused)
        compare(findChild(strip, "reference").text, "")
    }

    function test_addWithNothingTypedStartsAFindingCustomer() {
        DeskStage.start(["first"])
        const strip = createTemporaryObject(stripComponent, suite)
        mouseClick(findChild(strip, "anotherCustomer"))
        tryVerify(() => findChild(strip, "reference").focused)
        type("   ")
        mouseClick(findChild(strip, "add"))
        compare(DeskStage.references(), ["first", ""])
        compare(DeskStage.walkUps(), [false, false])
        tryVerify(() => findChild(strip, "chips").itemAtIndex(1) !== null)
        compare(findChild(findChild(strip, "chips").itemAtIndex(1), "title").text, "Finding the deal…")
    }

    function test_walkUpAndCancel() {
        DeskStage.start(["first"])
        const strip = createTemporaryObject(stripComponent, suite)
        mouseClick(findChild(strip, "anotherCustomer"))
        tryVerify(() => findChild(strip, "reference").focused)
        type("zz")
        mouseClick(findChild(strip, "cancel"))
        compare(DeskStage.customers(), 1)
        tryVerify(() => findChild(strip, "walkUp").visible)
        mouseClick(findChild(strip, "walkUp"))
        compare(DeskStage.customers(), 2)
        compare(DeskStage.walkUps(), [false, true])
        compare(DeskStage.references(), ["first", ""])
    }

    function test_fiveCustomersHideTheAddControlUntilOneIsFinished() {
        DeskStage.start(["a1", "b2", "c3", "d4", "e5"])
        const strip = createTemporaryObject(stripComponent, suite)
        compare(findChild(strip, "count").text, "5 of 5")
        const chips = findChild(strip, "chips")
        verify(!findChild(strip, "anotherCustomer").visible)
        chips.positionViewAtIndex(0, ListView.Beginning)
        tryVerify(() => chips.itemAtIndex(0) !== null)
        mouseClick(findChild(chips.itemAtIndex(0), "finish"))
        compare(DeskStage.customers(), 4)
        // Finishing a parked customer leaves the recording where it was.
        compare(DeskStage.current(), 3)
        verify(!DeskStage.session.desk.state.isFailed)
        compare(findChild(strip, "count").text, "4 of 5")
        tryVerify(() => findChild(strip, "anotherCustomer").visible)
    }

    function test_aClickOnTheCurrentChipChangesNothingOnAParkedOneSwitches() {
        DeskStage.start(["a1", "b2"])
        const strip = createTemporaryObject(stripComponent, suite)
        const chips = findChild(strip, "chips")
        tryVerify(() => chips.itemAtIndex(1) !== null)
        compare(DeskStage.current(), 1)
        mouseClick(findChild(chips.itemAtIndex(1), "frame"))
        compare(DeskStage.current(), 1)
        compare(findChild(chips.itemAtIndex(0), "status").text.indexOf("paused · "), 0)
        mouseClick(findChild(chips.itemAtIndex(0), "frame"))
        compare(DeskStage.current(), 0)
        tryCompare(findChild(chips.itemAtIndex(0), "status"), "text", "recording")
        verify(findChild(chips.itemAtIndex(1), "status").text.startsWith("paused · "))
    }

    function test_theListingLinkHandsItsAddressToLinks() {
        DeskStage.showDeal("LFCYDJ - Jane Smith", "https://cars.example.com/cx5", "")
        const card = createTemporaryObject(cardComponent, suite)
        compare(findChild(card, "title").text, "Jane Smith")
        const listing = findChild(card, "listing")
        verify(listing.visible)
        mouseClick(listing)
        compare(DeskStage.opened(), ["https://cars.example.com/cx5"])
    }

    function test_aLongFailureWrapsWithTheSymbolAndTheButtonAtTheTop() {
        const card = createTemporaryObject(failureComponent, suite,
            { message: "Couldn't pause: " + "the microphone stopped answering. ".repeat(6) })
        const message = findChild(card, "message")
        tryVerify(() => message.lineCount > 2)
        const top = (name) => findChild(card, name).mapToItem(card, 0, 0).y
        verify(top("symbol") < top("message"))
        verify(top("dismiss") < top("message"))
        verify(Math.abs(top("dismiss") - top("title")) < 8)
    }

    function test_dismissEndsTheFailure() {
        DeskStage.fail("Couldn't start: the microphone is busy.")
        const card = createTemporaryObject(failureComponent, suite,
            { message: DeskStage.session.desk.state.message })
        verify(DeskStage.session.desk.state.isFailed)
        mouseClick(findChild(card, "dismiss"))
        verify(DeskStage.session.desk.state.isIdle)
    }

    // A typed check-in from the keyboard alone: Tab reaches the record button, then the reference
    // field, then "Check in", which Space presses.
    function test_theKeyboardChecksInByATypedReference() {
        DeskStage.start([""])
        const panel = createTemporaryObject(panelComponent, suite)
        compare(Accessibility.faults(panel), [])
        panel.forceActiveFocus()
        const walk = Keyboard.tabWalk(suite, Accessibility, panel, 3)
        compare(walk[0], Accessibility.describe(findChild(panel, "recordButton")).name)
        verify(walk.indexOf("Deal reference") > 0, JSON.stringify(walk))
        verify(Keyboard.tabTo(suite, Accessibility, panel, "Deal reference", 6))
        type("lfcydj")
        keyClick(Qt.Key_Tab)
        compare(Accessibility.describe(Accessibility.focusItem(panel)).name, "Check in")
        keyClick(Qt.Key_Space)
        tryVerify(() => DeskStage.references()[0] === "lfcydj")
    }

    // The customers' chips: Tab reaches each chip and its finish mark, each named for its
    // customer; Space on a parked chip records it.
    function test_theKeyboardSwitchesAndFinishesCustomers() {
        DeskStage.start(["a1", "b2"])
        const strip = createTemporaryObject(stripComponent, suite)
        const chips = findChild(strip, "chips")
        tryVerify(() => chips.itemAtIndex(1) !== null)
        compare(Accessibility.faults(strip), [])
        const parked = chips.itemAtIndex(0)
        const title = findChild(parked, "title").text
        compare(Accessibility.describe(findChild(parked, "finish")).name, "Finish " + title)
        verify(!Accessibility.describe(findChild(parked, "switchTo")).checked)
        verify(Accessibility.describe(findChild(chips.itemAtIndex(1), "switchTo")).checked)
        strip.forceActiveFocus()
        const chipName = Accessibility.describe(findChild(parked, "switchTo")).name
        verify(chipName.startsWith(title + ", "))
        compare(Keyboard.tabTo(suite, Accessibility, strip, chipName, 6), findChild(parked, "switchTo"))
        keyClick(Qt.Key_Space)
        compare(DeskStage.current(), 0)
        keyClick(Qt.Key_Tab)
        compare(Accessibility.focusItem(strip), findChild(parked, "finish"))
        keyClick(Qt.Key_Space)
        compare(DeskStage.customers(), 1)
    }
}
