import QtQuick
import QtTest
import Kestrove.Desk
import Kestrove.TestFixtures
import Kestrove.TestSupport
import "../../support/keyboard.js" as Keyboard

TestCase {
    id: suite
    name: "Desk"
    when: windowShown
    visible: true
    width: 620
    height: 700

    Component { id: panelComponent; RecordPanel { width: 560; session: DeskFixture.session } }
    Component { id: stripComponent; CustomerStrip { width: 560; session: DeskFixture.session } }
    Component { id: failureComponent; FailureCard { width: 420; session: DeskFixture.session } }
    Component { id: todayComponent; TodayPanel { width: 560; session: DeskFixture.session } }
    Component { id: cardComponent; CarCard { width: 560; session: DeskFixture.session; deal: DeskFixture.currentDeal() } }

    function init() {
        DeskFixture.reset()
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
        DeskFixture.start([""])
        const panel = createTemporaryObject(panelComponent, suite)
        const box = findChild(panel, "whichDeal")
        verify(box.visible)
        const field = findChild(panel, "liveReference")
        const checkIn = findChild(panel, "checkInButton")
        verify(!checkIn.enabled)
        typeInto(field, "  ")
        compare(DeskFixture.liveReference(), "  ")
        verify(!checkIn.enabled)
        DeskFixture.setLiveReference(" \t ")
        verify(!checkIn.enabled)
        DeskFixture.setLiveReference("")
        typeInto(field, "lfcydj")
        verify(checkIn.enabled)
        keyClick(Qt.Key_Return)
        // The controller put the reference on the customer and emptied the field.
        tryVerify(() => DeskFixture.references()[0] === "lfcydj")
        compare(DeskFixture.liveReference(), "")
        compare(field.text, "")
    }

    function test_theDealReferenceEntryWritesThroughAndReturnDoesNothing() {
        const panel = createTemporaryObject(panelComponent, suite)
        const entry = findChild(panel, "manualEntry")
        verify(entry.visible)
        verify(!findChild(panel, "whichDeal").visible)
        typeInto(entry, "LFCYDJ")
        compare(DeskFixture.manualEntry(), "LFCYDJ")
        keyClick(Qt.Key_Return)
        compare(DeskFixture.customers(), 0)
        compare(DeskFixture.manualEntry(), "LFCYDJ")
    }

    function test_recordStartsAndStopsTheVisit() {
        const panel = createTemporaryObject(panelComponent, suite)
        DeskFixture.setManualEntry("abc123")
        mouseClick(findChild(panel, "recordButton"))
        compare(DeskFixture.customers(), 1)
        compare(DeskFixture.references(), ["abc123"])
        tryVerify(() => findChild(panel, "headline").text === "With ABC123")
        verify(findChild(panel, "pauseButton").visible)
        verify(findChild(panel, "salesPromise").visible)
        verify(!findChild(panel, "dealReferenceEntry").visible)
        mouseClick(findChild(panel, "recordButton"))
        compare(DeskFixture.customers(), 0)
        tryVerify(() => findChild(panel, "headline").text === "Ready when you are")
    }

    // The reference typed, record clicked (which leaves the keyboard where it was): what is typed
    // while the entry is hidden goes nowhere, and the next visit starts with nothing typed.
    function test_keysTypedWhileRecordingReachNoHiddenField() {
        const panel = createTemporaryObject(panelComponent, suite)
        const entry = findChild(panel, "manualEntry")
        const record = findChild(panel, "recordButton")
        typeInto(entry, "ab12")
        mouseClick(record)
        compare(DeskFixture.references(), ["ab12"])
        tryVerify(() => !entry.visible)
        type("99")
        compare(DeskFixture.manualEntry(), "")
        mouseClick(record)
        compare(DeskFixture.customers(), 0)
        tryVerify(() => entry.visible)
        compare(findChild(entry, "input").text, "")
        mouseClick(record)
        compare(DeskFixture.references(), [""])
    }

    function test_anotherCustomerOpensFocusedAndAddsTheTrimmedReference() {
        DeskFixture.start(["first"])
        const strip = createTemporaryObject(stripComponent, suite)
        mouseClick(findChild(strip, "anotherCustomer"))
        const field = findChild(strip, "reference")
        tryVerify(() => field.visible && field.focused)
        type("  ab12 ")
        keyClick(Qt.Key_Return)
        compare(DeskFixture.customers(), 2)
        compare(DeskFixture.references(), ["first", "ab12"])
        compare(DeskFixture.walkUps(), [false, false])
        compare(DeskFixture.current(), 1)
        // Closed and emptied.
        tryVerify(() => findChild(strip, "anotherCustomer").visible)
        verify(!findChild(strip, "adding").visible)
        mouseClick(findChild(strip, "anotherCustomer"))
        tryVerify(() => findChild(strip, "reference").focused)
        compare(findChild(strip, "reference").text, "")
    }

    function test_addWithNothingTypedStartsAFindingCustomer() {
        DeskFixture.start(["first"])
        const strip = createTemporaryObject(stripComponent, suite)
        mouseClick(findChild(strip, "anotherCustomer"))
        tryVerify(() => findChild(strip, "reference").focused)
        type("   ")
        mouseClick(findChild(strip, "add"))
        compare(DeskFixture.references(), ["first", ""])
        compare(DeskFixture.walkUps(), [false, false])
        tryVerify(() => findChild(strip, "chips").itemAtIndex(1) !== null)
        compare(findChild(findChild(strip, "chips").itemAtIndex(1), "title").text, "Finding the deal…")
    }

    function test_walkUpAndCancel() {
        DeskFixture.start(["first"])
        const strip = createTemporaryObject(stripComponent, suite)
        mouseClick(findChild(strip, "anotherCustomer"))
        tryVerify(() => findChild(strip, "reference").focused)
        type("zz")
        mouseClick(findChild(strip, "cancel"))
        compare(DeskFixture.customers(), 1)
        tryVerify(() => findChild(strip, "walkUp").visible)
        mouseClick(findChild(strip, "walkUp"))
        compare(DeskFixture.customers(), 2)
        compare(DeskFixture.walkUps(), [false, true])
        compare(DeskFixture.references(), ["first", ""])
    }

    function test_fiveCustomersHideTheAddControlUntilOneIsFinished() {
        DeskFixture.start(["a1", "b2", "c3", "d4", "e5"])
        const strip = createTemporaryObject(stripComponent, suite)
        compare(findChild(strip, "count").text, "5 of 5")
        const chips = findChild(strip, "chips")
        verify(!findChild(strip, "anotherCustomer").visible)
        chips.positionViewAtIndex(0, ListView.Beginning)
        tryVerify(() => chips.itemAtIndex(0) !== null)
        mouseClick(findChild(chips.itemAtIndex(0), "finish"))
        compare(DeskFixture.customers(), 4)
        // Finishing a parked customer leaves the recording where it was.
        compare(DeskFixture.current(), 3)
        verify(DeskFixture.deskState() !== "failed")
        compare(findChild(strip, "count").text, "4 of 5")
        tryVerify(() => findChild(strip, "anotherCustomer").visible)
    }

    function test_aClickOnTheCurrentChipChangesNothingOnAParkedOneSwitches() {
        DeskFixture.start(["a1", "b2"])
        const strip = createTemporaryObject(stripComponent, suite)
        const chips = findChild(strip, "chips")
        tryVerify(() => chips.itemAtIndex(1) !== null)
        compare(DeskFixture.current(), 1)
        mouseClick(findChild(chips.itemAtIndex(1), "frame"))
        compare(DeskFixture.current(), 1)
        compare(findChild(chips.itemAtIndex(0), "status").text.indexOf("paused · "), 0)
        mouseClick(findChild(chips.itemAtIndex(0), "frame"))
        compare(DeskFixture.current(), 0)
        tryCompare(findChild(chips.itemAtIndex(0), "status"), "text", "recording")
        verify(findChild(chips.itemAtIndex(1), "status").text.startsWith("paused · "))
    }

    function test_theListingLinkHandsItsAddressToLinks() {
        DeskFixture.showDeal("LFCYDJ - Jane Smith", "https://cars.example.com/cx5", "")
        const card = createTemporaryObject(cardComponent, suite)
        compare(findChild(card, "title").text, "Jane Smith")
        const listing = findChild(card, "listing")
        verify(listing.visible)
        mouseClick(listing)
        compare(DeskFixture.opened(), ["https://cars.example.com/cx5"])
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

    // The visits that did not file open the sheet where they are tried again; the other tallies
    // open nothing.
    function test_theVisitsThatDidNotFileOpenTheSheetToTryThemAgain() {
        DeskFixture.filing(2, 0, false, 0, "")
        DeskFixture.failed(1)
        const panel = createTemporaryObject(todayComponent, suite)
        const tallies = findChild(panel, "tallies")
        compare(tallies.count, 2)
        compare(tallies.itemAt(0).Accessible.name, "2 visits filed")
        compare(tallies.itemAt(1).Accessible.name, "1 didn't file")
        mouseClick(tallies.itemAt(0))
        verify(!DeskFixture.showingUnplaced())
        mouseClick(tallies.itemAt(1))
        verify(DeskFixture.showingUnplaced())
    }

    // Why visits wait is said under the tally of the visits being written, as filing stored it,
    // and a reader reads it; with no reason there is no such line.
    function test_theReasonVisitsWaitIsShownUnderTheirTally() {
        DeskFixture.waitingFor(2, [])
        const panel = createTemporaryObject(todayComponent, suite)
        const tallies = findChild(panel, "tallies")
        compare(tallies.itemAt(0).Accessible.name, "2 being written")
        const reason = findChild(panel, "waitingReason")
        compare(reason.text, "")
        verify(reason.Accessible.ignored)
        const alone = panel.implicitHeight

        DeskFixture.waitingFor(2, ["HubSpot returned 500: Not this time", "Not connected to HubSpot"])
        tryVerify(() => reason.text.length > 0)
        verify(!reason.Accessible.ignored)
        compare(reason.text, "HubSpot returned 500: Not this time\nNot connected to HubSpot")
        compare(Accessibility.describe(reason).name, reason.text)
        verify(reason.y >= tallies.itemAt(0).mapToItem(panel, 0, 0).y + tallies.itemAt(0).height)
        verify(panel.implicitHeight > alone)
    }

    function test_dismissEndsTheFailure() {
        DeskFixture.fail("Couldn't start: the microphone is busy.")
        const card = createTemporaryObject(failureComponent, suite,
            { message: DeskFixture.failure() })
        compare(DeskFixture.deskState(), "failed")
        mouseClick(findChild(card, "dismiss"))
        compare(DeskFixture.deskState(), "idle")
    }

    // A typed check-in from the keyboard alone: Tab reaches the record button, then the reference
    // field, then "Check in", which Space presses; as the check-in's box goes, the promise, the
    // visit's next step, takes the focus.
    function test_theKeyboardChecksInByATypedReference() {
        DeskFixture.start([""])
        const panel = createTemporaryObject(panelComponent, suite)
        compare(Accessibility.faults(panel), [])
        panel.forceActiveFocus()
        const walk = Keyboard.tabWalk(suite, Accessibility, panel, 3)
        compare(walk[0], Accessibility.describe(findChild(panel, "recordButton")).name)
        verify(walk.indexOf("Deal reference to check in") > 0, JSON.stringify(walk))
        verify(Keyboard.tabTo(suite, Accessibility, panel, "Deal reference to check in", 6))
        type("lfcydj")
        keyClick(Qt.Key_Tab)
        compare(Accessibility.describe(Accessibility.focusItem(panel)).name, "Check in")
        keyClick(Qt.Key_Space)
        tryVerify(() => DeskFixture.references()[0] === "lfcydj")
        // The CRM answers with the deal.
        DeskFixture.showDeal("LFCYDJ - Mia Chen", "", "")
        tryVerify(() => !findChild(panel, "whichDeal").visible)
        tryVerify(() => Accessibility.describe(Accessibility.focusItem(panel)).name === "Sales promise", 5000,
                  Accessibility.describe(Accessibility.focusItem(panel)).name)
        verify(Accessibility.focusItem(panel).visible)
    }

    // The customers' chips: Tab reaches each chip and its finish mark, each named for its
    // customer; Space on a parked chip records it.
    function test_theKeyboardSwitchesAndFinishesCustomers() {
        DeskFixture.start(["a1", "b2"])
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
        compare(DeskFixture.current(), 0)
        keyClick(Qt.Key_Tab)
        compare(Accessibility.focusItem(strip), findChild(parked, "finish"))
        keyClick(Qt.Key_Space)
        compare(DeskFixture.customers(), 1)
    }
}
