import QtQuick
import QtTest
import Kestrove.Design
import Kestrove.Desk
import Kestrove.TestFixtures

TestCase {
    id: suite
    name: "VASLossCard"
    when: windowShown
    visible: true
    width: 400
    height: 300

    Component {
        id: cardComponent
        VASLossCard {
            width: 340
        }
    }

    function cleanup() {
        ResultsFixture.release()
    }

    function card(wholeDeal, customer, account = true) {
        const session = ResultsFixture.make(false, "nothing", account)
        const made = createTemporaryObject(cardComponent, suite,
                                           { session: session, loss: ResultsFixture.loss(wholeDeal, customer) })
        verify(made)
        ResultsFixture.opened()
        return made
    }

    function test_theTexts_data() {
        return [ { tag: "cancelled", whole: true, customer: "Mia Chen", headline: "Deal cancelled — call Mia Chen" },
                 { tag: "cancelled, no name", whole: true, customer: undefined, headline: "Deal cancelled — call AB1234" },
                 { tag: "product", whole: false, customer: "Mia Chen", headline: "Tyre & rim came off — call Mia Chen" } ]
    }

    function test_theTexts(data) {
        const loss = card(data.whole, data.customer)
        compare(findChild(loss, "headline").text, data.headline)
        compare(findChild(loss, "whose").text, "AB1234 · 2021 Toyota Corolla")
        verify(findChild(loss, "cost").text.endsWith(" off your pay"))
        compare(findChild(loss, "costFigure").font.family, Style.monoFamily)
    }

    function test_hoverDeepensTheTint() {
        const loss = card(false, "Mia Chen")
        const tint = findChild(loss, "tint")
        fuzzyCompare(tint.color.a, 0.09, 0.01)
        verify(Qt.colorEqual(findChild(loss, "open").color, Style.tertiary))
        mouseMove(loss, 30, 20)
        tryVerify(() => loss.hovering)
        fuzzyCompare(tint.color.a, 0.13, 0.01)
        verify(Qt.colorEqual(findChild(loss, "open").color, Style.recording))
        mouseMove(suite, 395, 295)
        tryVerify(() => !loss.hovering)
        fuzzyCompare(tint.color.a, 0.09, 0.01)
    }

    function test_aClickOpensTheDealButTheCrossNever() {
        const loss = card(false, "Mia Chen")
        mouseClick(findChild(loss, "dismiss"))
        compare(ResultsFixture.opened().length, 0)
        mouseClick(loss, 30, 20)
        const opened = ResultsFixture.opened()
        compare(opened.length, 1)
        verify(opened[0].endsWith("/record/0-3/101"), opened[0])
    }

    function test_noCrmAccountNoLink() {
        const loss = card(false, "Mia Chen", false)
        verify(!findChild(loss, "open").visible)
        mouseClick(loss, 30, 20)
        compare(ResultsFixture.opened().length, 0)
        verify(findChild(loss, "dismiss").visible)
    }
}
