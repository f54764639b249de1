import QtQuick
import QtTest
import Kestrove.Design
import Kestrove.Desk
import Kestrove.TestFixtures
import Kestrove.TestSupport
import "../../support/keyboard.js" as Keyboard

TestCase {
    id: suite
    name: "UnplacedSheet"
    when: windowShown
    visible: true
    width: 520
    height: 520

    Component {
        id: sheetComponent
        UnplacedSheet {
            anchors.fill: parent
        }
    }

    function cleanup() {
        ResultsFixture.release()
    }

    function shown(session) {
        const sheet = createTemporaryObject(sheetComponent, suite, { session: session })
        verify(sheet)
        return sheet
    }

    function rows(sheet) {
        const found = []
        const list = findChild(sheet, "rows")
        for (let i = 0; i < list.count; ++i)
            found.push(list.itemAt(i))
        // Pressed in the first frame that shows them: they stand where that frame draws them.
        waitForRendering(suite)
        return found
    }

    // The empty state stands centred in the sheet, inside the insets of the sheet's other content.
    function test_emptyItSaysEverythingHasADeal() {
        const sheet = shown(ResultsFixture.make(false))
        verify(findChild(sheet, "empty").visible)
        compare(findChild(sheet, "count").text, "0")
        const symbol = findChild(sheet, "emptySymbol")
        const text = findChild(sheet, "emptyText")
        compare(text.text, "Everything has a deal.")
        waitForRendering(suite)
        const centre = (item) => item.mapToItem(sheet, item.width / 2, 0).x
        fuzzyCompare(centre(symbol), sheet.width / 2, 1)
        fuzzyCompare(centre(text), sheet.width / 2, 1)
        const inset = findChild(sheet, "title").mapToItem(sheet, 0, 0).x
        verify(inset > 0)
        // The words themselves, centred in their line, and the line within the insets.
        const words = text.mapToItem(sheet, (text.width - text.contentWidth) / 2, 0).x
        fuzzyCompare(words + text.contentWidth / 2, sheet.width / 2, 1)
        verify(text.mapToItem(sheet, 0, 0).x >= inset, text.mapToItem(sheet, 0, 0).x)
        verify(text.mapToItem(sheet, text.width, 0).x <= sheet.width - inset)
    }

    function test_aWaitingRowAndAFailedRow() {
        const session = ResultsFixture.make(true)
        ResultsFixture.queue("failed", 10, -1)
        ResultsFixture.queue("needsConfirmation", 2, 1496000)
        const sheet = shown(session)
        tryCompare(findChild(sheet, "count"), "text", "2")
        const [waiting, failed] = rows(sheet)
        compare(findChild(waiting, "length").text, "3m 7s")
        // Two minutes ago is yesterday just after midnight.
        verify(/^(Today|Yesterday) at /.test(findChild(waiting, "recorded").text), findChild(waiting, "recorded").text)
        verify(findChild(waiting, "reference").visible)
        verify(!findChild(waiting, "file").enabled)
        verify(!findChild(waiting, "tryAgain").visible)
        compare(findChild(failed, "length").text, "recording")
        verify(!findChild(failed, "reference").visible)
        verify(findChild(failed, "tryAgain").visible)
        compare(findChild(failed, "detail").text, "Couldn't write this one up.")
    }

    function test_typedLettersAreUpperCasedAndAMissIsSaid() {
        const session = ResultsFixture.make(true, "nothing")
        ResultsFixture.queue("needsConfirmation", 2, 8000)
        const sheet = shown(session)
        tryCompare(findChild(sheet, "count"), "text", "1")
        const row = rows(sheet)[0]
        const field = findChild(row, "reference")
        mouseClick(field)
        tryVerify(() => field.focused)
        for (const c of "zz 99")
            keyClick(c)
        compare(field.text, "ZZ 99")
        verify(findChild(row, "file").enabled)
        mouseClick(findChild(row, "file"))
        tryCompare(findChild(sheet, "problem"), "visible", true)
        compare(findChild(sheet, "problem").text, "No deal in HubSpot matches ZZ 99")
        compare(field.text, "ZZ 99")
    }

    function test_returnInTheFieldFilesTheRowAndTheSheetStays() {
        const session = ResultsFixture.make(true, "nothing")
        ResultsFixture.queue("needsConfirmation", 2, 8000)
        ResultsFixture.showUnplaced()
        const sheet = shown(session)
        tryCompare(findChild(sheet, "count"), "text", "1")
        const row = rows(sheet)[0]
        const field = findChild(row, "reference")
        mouseClick(field)
        tryVerify(() => field.focused)
        for (const c of "zz99")
            keyClick(c)
        keyClick(Qt.Key_Return)
        // The field keeps Return: the row is filed and the sheet stays open to say how it went.
        verify(ResultsFixture.showingUnplaced())
        tryCompare(findChild(sheet, "problem"), "visible", true)
        compare(findChild(sheet, "problem").text, "No deal in HubSpot matches ZZ99")
        verify(ResultsFixture.showingUnplaced())
    }

    function test_aFailedLookUpSaysWhatTheCrmAnswered() {
        const session = ResultsFixture.make(true, "failing")
        ResultsFixture.queue("needsConfirmation", 2, 8000)
        const sheet = shown(session)
        tryCompare(findChild(sheet, "count"), "text", "1")
        const row = rows(sheet)[0]
        findChild(row, "reference").edited("AB1234")
        mouseClick(findChild(row, "file"))
        tryVerify(() => findChild(sheet, "problem").visible)
        compare(findChild(sheet, "problem").text, "HubSpot returned 500: Internal error.")
    }

    function test_tryAgainDropsTheRowAtTheReload() {
        const session = ResultsFixture.make(false)
        const id = ResultsFixture.queue("failed", 2, 8000)
        const sheet = shown(session)
        tryCompare(findChild(sheet, "count"), "text", "1")
        mouseClick(findChild(rows(sheet)[0], "tryAgain"))
        // The worker took it afresh at once: its first attempt of three.
        const after = ResultsFixture.queued(id)
        compare(after.attempts, 1)
        // The reload drops the row, unless the broken recording already failed again (the worker
        // can finish that first); then the row stays with the new failure.
        compare(findChild(sheet, "count").text, after.state === "failed" ? "1" : "0")
    }

    function test_aDiscardedRowGoesAndItsRecordingStays() {
        const session = ResultsFixture.make(false)
        const id = ResultsFixture.queue("needsConfirmation", 2, 8000)
        const sheet = shown(session)
        tryCompare(findChild(sheet, "count"), "text", "1")
        mouseClick(findChild(rows(sheet)[0], "discard"))
        tryCompare(findChild(sheet, "count"), "text", "0")
        compare(Object.keys(ResultsFixture.queued(id)).length, 0)
        verify(ResultsFixture.recordingExists(id))
    }

    function test_twoRowsRecordedAtOneInstantKeepQueueOrder() {
        const session = ResultsFixture.make(false)
        ResultsFixture.queueTwins()
        const sheet = shown(session)
        tryCompare(findChild(sheet, "count"), "text", "2")
        const shownRows = rows(sheet)
        compare(findChild(shownRows[0], "length").text, "1s")
        compare(findChild(shownRows[1], "length").text, "2s")
    }

    function test_doneClosesTheSheet() {
        const session = ResultsFixture.make(false)
        ResultsFixture.showUnplaced()
        const sheet = shown(session)
        sheet.forceActiveFocus()
        keyClick(Qt.Key_Return)
        verify(!ResultsFixture.showingUnplaced())
    }

    // Every row's controls are named, and those Tab reaches below the fold scroll into view.
    function test_theKeyboardReachesEveryRowInView() {
        const session = ResultsFixture.make(true)
        for (let i = 0; i < 12; ++i)
            ResultsFixture.queue("needsConfirmation", 2 + i, 8000)
        const sheet = shown(session)
        tryCompare(findChild(sheet, "count"), "text", "12")
        rows(sheet)
        const flick = findChild(sheet, "scroller").contentItem
        verify(flick.contentHeight > flick.height)
        sheet.forceActiveFocus()
        compare(Keyboard.walkFaults(suite, Accessibility, sheet), [])
        // Round to the first again, then back to the last: the last row shows.
        keyClick(Qt.Key_Backtab)
        verify(flick.contentY > 0)
        verify(Keyboard.inView(Accessibility.focusItem(sheet)))
    }

    // From the keyboard alone: Tab reaches a row's field, then its "File", which Space presses.
    function test_theKeyboardTypesAReferenceAndFilesTheRow() {
        const session = ResultsFixture.make(true, "nothing")
        ResultsFixture.queue("needsConfirmation", 2, 8000)
        ResultsFixture.showUnplaced()
        const sheet = shown(session)
        tryCompare(findChild(sheet, "count"), "text", "1")
        const row = rows(sheet)[0]
        compare(Accessibility.faults(sheet), [])
        const file = findChild(row, "file")
        verify(!file.enabled)
        const name = findChild(row, "reference").label
        verify(name.startsWith("Deal reference for the visit "), name)
        verify(Keyboard.tabTo(suite, Accessibility, sheet, name, 6))
        for (const c of "zz99")
            keyClick(c)
        verify(file.enabled)
        keyClick(Qt.Key_Tab)
        compare(Accessibility.focusItem(sheet), file)
        keyClick(Qt.Key_Space)
        tryCompare(findChild(sheet, "problem"), "visible", true)
        compare(findChild(sheet, "problem").text, "No deal in HubSpot matches ZZ99")
    }
}
