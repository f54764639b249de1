import QtQuick
import QtTest
import Kestrove.Design
import Kestrove.Desk
import Kestrove.TestFixtures
import Kestrove.TestSupport
import "../../support/keyboard.js" as Keyboard

TestCase {
    id: suite
    name: "ConfirmCard"
    when: windowShown
    visible: true
    width: 640
    height: 480

    Component {
        id: cardComponent
        ConfirmCard {
            width: 600
        }
    }

    function cleanup() {
        ResultsFixture.release()
    }

    // A visit needing its deal, on a controller whose CRM answers as `crm` says; its card.
    function waiting(connected, crm, candidates) {
        const session = ResultsFixture.make(connected, crm)
        const id = ResultsFixture.needsDeal(candidates)
        compare(ResultsFixture.confirmations.length, 1)
        const card = createTemporaryObject(cardComponent, suite,
                                           { session: session, confirmation: ResultsFixture.confirmations[0] })
        verify(card)
        // The card follows the controller's republished confirmation, as the record page does.
        card.confirmation = Qt.binding(() => ResultsFixture.confirmations.length > 0
                                       ? ResultsFixture.confirmations[0] : card.confirmation)
        return { card: card, session: session, id: id }
    }

    // The name a screen reader hears for the card's reference field: with its visit, at the time
    // the card shows.
    function fieldName(card) {
        const name = findChild(card, "typed").label
        verify(name.startsWith("Type the deal reference for the "), name)
        verify(name.endsWith(" at " + findChild(card, "time").text), name)
        return name
    }

    function type(card, text) {
        const field = findChild(card, "typed")
        mouseClick(field)
        tryVerify(() => field.focused)
        for (const c of text)
            keyClick(c)
    }

    function test_candidatesShowOnlyWhenThereAreSome() {
        const none = waiting(false, "nothing", 0)
        verify(!findChild(none.card, "candidates").visible)
        ResultsFixture.release()
        const two = waiting(false, "nothing", 2)
        verify(findChild(two.card, "candidates").visible)
    }

    function test_pickingACandidateTakesTheCardAway() {
        const s = waiting(false, "nothing", 2)
        const rows = findChild(s.card, "candidates")
        mouseClick(rows.itemAt(1))
        compare(ResultsFixture.confirmations.length, 0)
        tryVerify(() => ResultsFixture.queued(s.id).dealID === "202")
    }

    function test_fileItIsOffForSpacesOnly() {
        const s = waiting(true, "nothing", 0)
        const button = findChild(s.card, "fileIt")
        verify(!button.enabled)
        type(s.card, "  ")
        verify(!button.enabled)
        type(s.card, "a")
        verify(button.enabled)
    }

    function test_aReferenceThatFilesNothingStaysWithTheReason_data() {
        return [ { tag: "no deal matches", connected: true, crm: "nothing", problem: "No deal in HubSpot matches ZZ9999" },
                 { tag: "the CRM fails", connected: true, crm: "failing", problem: "HubSpot returned 500: Internal error." },
                 { tag: "not connected", connected: false, crm: "nothing", problem: "Not connected to HubSpot" } ]
    }

    function test_aReferenceThatFilesNothingStaysWithTheReason(data) {
        const s = waiting(data.connected, data.crm, 0)
        type(s.card, "zz9999")
        mouseClick(findChild(s.card, "fileIt"))
        const problem = findChild(s.card, "problem")
        tryVerify(() => problem.visible)
        compare(problem.text, data.problem)
        compare(s.card.typed, "zz9999")
        compare(String(problem.color), String(Style.warning))
    }

    function test_aTypedLookUpShowsOnTheCardAndAPickedDealWinsOverItsAnswer() {
        const s = waiting(true, "held", 1)
        type(s.card, "ab1234")
        const fileIt = findChild(s.card, "fileIt")
        mouseClick(fileIt)
        // While the CRM is asked the card says so, and neither "File it" nor Return asks again.
        tryVerify(() => findChild(s.card, "spinner").visible)
        verify(!fileIt.enabled)
        mouseClick(findChild(s.card, "typed"))
        keyClick(Qt.Key_Return)
        mouseClick(fileIt)
        tryVerify(() => ResultsFixture.searches() === 1)
        // The rep picks the listed deal before the answer comes: that choice stands.
        mouseClick(findChild(s.card, "candidates").itemAt(0))
        compare(ResultsFixture.confirmations.length, 0)
        compare(ResultsFixture.queued(s.id).dealID, "201")
        ResultsFixture.answerSearches()
        compare(ResultsFixture.queued(s.id).dealID, "201")
        compare(ResultsFixture.searches(), 1)
        compare(ResultsFixture.confirmations.length, 0)
    }

    function test_aMatchingReferenceFilesAndTakesTheCardAway() {
        const s = waiting(true, "one", 0)
        type(s.card, " ab1234 ")
        keyClick(Qt.Key_Return)
        tryVerify(() => ResultsFixture.confirmations.length === 0)
        tryVerify(() => ResultsFixture.queued(s.id).dealID === "101")
    }

    // From the keyboard alone: Tab goes through the candidates, the field and "File it"; Space on
    // a candidate places the visit as a click does.
    function test_theKeyboardReachesTheCandidatesAndPlacesTheVisit() {
        const s = waiting(false, "nothing", 2)
        compare(Accessibility.faults(s.card), [])
        const rows = findChild(s.card, "candidates")
        const first = Accessibility.describe(rows.itemAt(0)).name
        const second = Accessibility.describe(rows.itemAt(1)).name
        verify(first.length > 0 && second.length > 0 && first !== second)
        s.card.forceActiveFocus()
        const walk = Keyboard.tabWalk(suite, Accessibility, s.card, 3)
        compare(walk, [first, second, fieldName(s.card)])
        keyClick(Qt.Key_Backtab)
        verify(findChild(rows.itemAt(1), "focusRing").visible)
        keyClick(Qt.Key_Space)
        compare(ResultsFixture.confirmations.length, 0)
        tryVerify(() => ResultsFixture.queued(s.id).dealID === "202")
    }

    function test_theKeyboardTypesAReferenceAndFilesIt() {
        const s = waiting(true, "one", 0)
        s.card.forceActiveFocus()
        verify(Keyboard.tabTo(suite, Accessibility, s.card, fieldName(s.card), 5))
        for (const c of "ab1234")
            keyClick(c)
        keyClick(Qt.Key_Tab)
        const fileIt = Accessibility.describe(Accessibility.focusItem(s.card)).name
        verify(fileIt.startsWith("File it for the ") && fileIt.endsWith(" at " + findChild(s.card, "time").text), fileIt)
        keyClick(Qt.Key_Space)
        tryVerify(() => ResultsFixture.confirmations.length === 0)
        tryVerify(() => ResultsFixture.queued(s.id).dealID === "101")
    }
}
