import QtQuick
import QtQuick.Layouts
import QtTest
import Kestrove.Design
import Kestrove.Desk
import Kestrove.TestFixtures
import Kestrove.TestSupport
import "../../support/keyboard.js" as Keyboard

TestCase {
    id: suite
    name: "FiledCard"
    when: windowShown
    visible: true
    width: 640
    height: 400

    Component {
        id: cardComponent
        FiledCard {
            width: 600
        }
    }

    function cleanup() {
        ResultsFixture.release()
    }

    function card(session, filed) {
        const made = createTemporaryObject(cardComponent, suite, { session: session, filed: filed })
        verify(made)
        return made
    }

    function test_whatTheCardOffers_data() {
        return [ { tag: "write-up and outcome", narrative: "Sold\nDeposit paid.", outcome: "Sold", writeUp: true, pill: true },
                 { tag: "empty write-up", narrative: "", outcome: undefined, writeUp: false, pill: false },
                 { tag: "no write-up", narrative: undefined, outcome: "Still deciding", writeUp: false, pill: true },
                 { tag: "spaces only", narrative: "  ", outcome: undefined, writeUp: true, pill: false } ]
    }

    function test_whatTheCardOffers(data) {
        const session = ResultsFixture.make(false)
        const filed = card(session, ResultsFixture.filed(data.narrative, data.outcome))
        compare(findChild(filed, "name").text, "Mia Chen")
        compare(findChild(filed, "reference").text, "AB1234")
        compare(findChild(filed, "readWriteUp").visible, data.writeUp)
        compare(findChild(filed, "outcomePill").visible, data.pill)
        verify(findChild(filed, "openInHubSpot").visible)
    }

    function test_theCrossTakesOnlyItsCardAway() {
        const session = ResultsFixture.make(false)
        ResultsFixture.filed("One", undefined)
        const mine = ResultsFixture.filed("Two", undefined)
        ResultsFixture.filed("Three", undefined)
        const filed = card(session, mine)
        mouseClick(findChild(filed, "close"))
        compare(ResultsFixture.filedNarratives(), ["Three", "One"])
    }

    // Tab reaches the card's controls, each saying which visit: several cards stand together.
    function test_theCardsControlsSayWhichVisit() {
        const session = ResultsFixture.make(false)
        const filed = card(session, ResultsFixture.filed("Where it stands", "Sold"))
        filed.forceActiveFocus()
        compare(Keyboard.walkFaults(suite, Accessibility, filed), [])
        const names = Keyboard.tabWalk(suite, Accessibility, filed, 4)
        for (const name of ["Close the visit for Mia Chen", "Read the write-up for Mia Chen",
                            "Open the deal for Mia Chen in HubSpot"])
            verify(names.includes(name), JSON.stringify(names))
    }

    function test_readingTheWriteUpOpensItsSheetUntilDone() {
        const session = ResultsFixture.make(false)
        const filed = card(session, ResultsFixture.filed("Where it stands\n- Tint before pickup", undefined))
        mouseClick(findChild(filed, "readWriteUp"))
        const loader = findChild(filed, "writeUpSheet")
        tryVerify(() => loader.item !== null)
        compare(loader.item.portalID, ResultsFixture.portalID())
        verify(findChild(loader.item, "openInHubSpot").visible)
        compare(loader.item.width, 620)
        compare(loader.item.height, 620)
        // "Done" closes it.
        loader.item.finished()
        verify(!filed.reading)
        compare(loader.item, null)
    }

    // The write-up's sheet is titled with the customer, and Tab reaches each of its controls,
    // named and in view.
    function test_theWriteUpSheetIsTitledAndItsControlsNamed() {
        const session = ResultsFixture.make(false)
        const filed = card(session, ResultsFixture.filed("Where it stands\n- Tint before pickup", "Sold"))
        mouseClick(findChild(filed, "readWriteUp"))
        const loader = findChild(filed, "writeUpSheet")
        tryVerify(() => loader.item !== null && loader.item.visible)
        const sheet = loader.item
        compare(sheet.title, "Mia Chen")
        sheet.requestActivate()
        tryVerify(() => sheet.activeFocusItem !== null)
        compare(Keyboard.walkFaults(suite, Accessibility, sheet.contentItem), [])
        compare(Keyboard.tabWalk(suite, Accessibility, sheet.contentItem, 3), ["Done", "Open in HubSpot", "AB1234"])
        loader.item.finished()
    }

    function test_noCrmAccountNoLink() {
        const session = ResultsFixture.make(false, "nothing", false)
        const filed = card(session, ResultsFixture.filed("Sold\nDeposit paid.", "Sold"))
        verify(!findChild(filed, "openInHubSpot").visible)
        mouseClick(findChild(filed, "readWriteUp"))
        const loader = findChild(filed, "writeUpSheet")
        tryVerify(() => loader.item !== null)
        verify(!findChild(loader.item, "openInHubSpot").visible)
        loader.item.finished()
    }
}
