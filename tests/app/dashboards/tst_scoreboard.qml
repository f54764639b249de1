import QtQuick
import QtTest
import Kestrove.Design
import Kestrove.Dashboards
import Kestrove.TestFixtures
import Kestrove.TestSupport
import "../../support/keyboard.js" as Keyboard

TestCase {
    id: suite
    name: "Scoreboard"
    when: windowShown
    visible: true
    width: 600
    height: 700

    Component {
        id: boardComponent
        Scoreboard {
            width: 560
        }
    }

    Component {
        id: sheetComponent
        DrilldownSheet {
            width: 560
            height: 600
        }
    }

    // Each test's controller goes when the next is made, or at the end, after the screens built on
    // it have gone.
    function cleanupTestCase() {
        PayFixture.release()
    }

    function values(board) {
        const found = []
        const tile = findChild(board, "tile")
        const row = tile ? tile.parent : { children: [] }
        for (let i = 0; i < row.children.length; ++i) {
            const value = findChild(row.children[i], "value")
            if (value)
                found.push(value)
        }
        return found
    }

    // A figure not read yet is a dash that opens nothing, never a 0; another rep's figures go at
    // once, until theirs are read.
    function test_figuresNotReadShowADash() {
        const session = PayFixture.make("91")
        const board = createTemporaryObject(boardComponent, suite, { session: session })
        tryVerify(() => values(board).length === 4)
        compare(values(board).map((value) => value.text), ["—", "—", "—", "—"])
        verify(board.model.tiles.every((tile) => !tile.enabled))

        PayFixture.score(3, 1)
        tryVerify(() => values(board).length === 5)
        compare(values(board)[1].text, "3")
        PayFixture.chooseRep("92")
        tryVerify(() => values(board).length === 4)
        compare(values(board).map((value) => value.text), ["—", "—", "—", "—"])
    }

    // A figure there from the start shows whole; one that changes rolls to its new value and
    // comes to rest; the others stay still.
    function test_onlyAChangedFigureRolls() {
        const session = PayFixture.make("91")
        PayFixture.score(3, 1)
        const board = createTemporaryObject(boardComponent, suite, { session: session })
        tryVerify(() => values(board).length === 5)
        let shown = values(board)
        verify(shown.every((value) => !value.rolling && value.opacity === 1))
        const before = shown.map((value) => value.text)

        PayFixture.score(4, 1)
        shown = values(board)
        compare(shown.length, 5)
        const changed = shown.filter((value, i) => value.text !== before[i])
        compare(changed.length, 1)
        verify(changed[0].rolling)
        verify(shown.filter((value, i) => value.text === before[i]).every((value) => !value.rolling))
        tryVerify(() => !changed[0].rolling)
        compare(changed[0].opacity, 1)
    }

    function test_tilesOpenTheirDealsAndDoneLetsThemGo() {
        const session = PayFixture.make("91")
        const board = createTemporaryObject(boardComponent, suite, { session: session })
        tryVerify(() => findChild(board, "tile") !== null)
        PayFixture.score(3, 1)
        let tiles = []
        for (let i = 0; i < board.model.tiles.length; ++i)
            tiles.push(board.model.tiles[i])
        compare(tiles.length, 5)
        verify(!tiles[0].enabled)

        // A tile without a figure opens nothing.
        board.model.open(0)
        compare(PayFixture.drilldown(), undefined)

        board.model.open(1)
        verify(PayFixture.drilldown() !== undefined)
        verify(PayFixture.drilldownLoading())
        compare(PayFixture.drilldownTitle(), "Sold today")

        const sheet = createTemporaryObject(sheetComponent, suite,
                                            { session: session, drilldown: PayFixture.drilldown(),
                                              portalID: PayFixture.portalID(), y: 100 })
        verify(findChild(sheet, "spinner").visible)
        verify(!findChild(sheet, "count").visible)
        verify(!findChild(sheet, "tallies").visible)

        // "Done" while the deals load closes the sheet; the loaded deals open it again.
        mouseClick(findChild(sheet, "done"))
        compare(PayFixture.drilldown(), undefined)
        tryVerify(() => PayFixture.drilldown() !== undefined && !PayFixture.drilldownLoading())
        sheet.drilldown = PayFixture.drilldown()
        verify(!findChild(sheet, "spinner").visible)
        compare(findChild(sheet, "count").children[0].text, "1")
        compare(findChild(sheet, "name").text, "Mia Chen")

        // Tab reaches "Done" and the deal, each named and in view; its title names the sheet.
        compare(sheet.model.title, "Sold today")
        sheet.forceActiveFocus()
        compare(Keyboard.walkFaults(suite, Accessibility, sheet), [])
        sheet.forceActiveFocus()
        verify(Keyboard.tabTo(suite, Accessibility, sheet, "Done"))
        const deal = Keyboard.tabWalk(suite, Accessibility, sheet, 1)[0]
        verify(deal.startsWith("Mia Chen"), deal)

        // Return is "Done".
        sheet.forceActiveFocus()
        keyClick(Qt.Key_Return)
        compare(PayFixture.drilldown(), undefined)
    }
}
