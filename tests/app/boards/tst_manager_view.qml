import QtQuick
import QtTest
import Kestrove.Boards
import Kestrove.TestFixtures
import Kestrove.TestSupport
import "../../support/keyboard.js" as Keyboard

TestCase {
    id: suite
    name: "ManagerView"
    when: windowShown
    visible: true
    width: 900
    height: 1200

    Component {
        id: managerComponent
        ManagerView {
            anchors.fill: parent
            session: BoardsFixture.session
            site: "qld"
            period: "today"
        }
    }

    Component {
        id: executiveComponent
        ExecutiveView {
            width: 880
            session: BoardsFixture.session
        }
    }

    function init() {
        BoardsFixture.reset()
    }

    function make(component) {
        const view = createTemporaryObject(component || managerComponent, suite)
        verify(view)
        return view
    }

    // Every visible item named `name` under `item`.
    function shown(item, name) {
        let found = []
        for (let i = 0; i < item.children.length; ++i) {
            const child = item.children[i]
            if (!child.visible)
                continue
            if (child.objectName === name)
                found.push(child)
            found = found.concat(shown(child, name))
        }
        return found
    }

    function test_theLiveSiteShowsItsFiguresProductsRepsAndDiary() {
        BoardsFixture.sellCars()
        BoardsFixture.bookDrives()
        const view = make()
        compare(findChild(view, "title").text, "The floor")
        verify(findChild(view, "subtitle").text.startsWith("Today · "))
        verify(findChild(view, "periodPicker").visible)
        compare(findChild(view, "tile-closing rate").value, "150%")
        compare(findChild(view, "tile-VAS taken").value, "$2,450")
        verify(findChild(view, "products").visible)
        verify(findChild(view, "leaderboard").visible)
        verify(!findChild(view, "comingNext").visible)
        verify(!findChild(view, "national").active)
        compare(shown(view, "rep").length, 2)
        // The pill shows only for a rep with in-house finance.
        compare(shown(view, "inHousePill").length, 1)
    }

    function test_theDiaryCountsTheUnassignedAndDividesRowsOnly() {
        BoardsFixture.sellCars()
        BoardsFixture.bookDrives()
        const view = make()
        compare(findChild(view, "badge").text, "1 unassigned")
        compare(shown(view, "drive").length, 3)
        compare(shown(view, "divider").length, 2)
        compare(shown(view, "arrivedPill").length, 1)
        const owners = shown(view, "assign")
        compare(owners.length, 3)
        compare(owners[0].text, "Ava Quill")
        compare(owners[1].text, "Assign")
        compare(owners[2].text, "Rep 77")
        // Each says whose drive.
        compare(owners.map((owner) => Accessibility.describe(owner).name),
                ["Ava Quill has Jo Bloggs's drive", "Assign Sam Lee's drive", "Rep 77 has AB3's drive"])
        // Every sales person is offered.
        compare(owners[1].menu.count, 2)
        verify(!findChild(view, "diaryText").visible)
    }

    function test_aDayThatCouldNotBeReadSaysWhy() {
        BoardsFixture.bookDrives()
        BoardsFixture.failDay("Couldn't read the bookings: The CRM is down.")
        const view = make()
        compare(findChild(view, "diaryText").text, "Couldn't read the bookings: The CRM is down.")
        compare(shown(view, "drive").length, 0)
        verify(!findChild(view, "badge").visible)
    }

    function test_anAssignmentInProgressShowsTheSpinnerInItsRow() {
        BoardsFixture.bookDrives()
        const view = make()
        BoardsFixture.assigning("d2")
        compare(shown(view, "assign").length, 2)
        compare(shown(view, "assignSpinner").length, 1)
        BoardsFixture.assigning("")
        compare(shown(view, "assignSpinner").length, 0)
    }

    function test_aComingSiteShowsTheCardAlone() {
        BoardsFixture.sellCars()
        const view = make()
        findChild(view, "sitePicker").pickAt(1)
        compare(view.board.site, "VIC")
        verify(findChild(view, "comingNext").visible)
        compare(findChild(view, "comingNextTitle").text, "VIC is coming next")
        verify(!findChild(view, "live").visible)
    }

    function test_theCountryHidesThePeriodAndShowsTheNationalBoard() {
        const view = make()
        findChild(view, "sitePicker").pickAt(3)
        compare(findChild(view, "title").text, "The country")
        verify(findChild(view, "subtitle").text.endsWith(" so far"))
        verify(!findChild(view, "periodPicker").visible)
        verify(findChild(view, "national").active)
        verify(!findChild(view, "live").visible)
        findChild(view, "sitePicker").pickAt(0)
        verify(!findChild(view, "national").active)
        verify(findChild(view, "periodPicker").visible)
    }

    // A tile's first figure shows whole; a new one rolls into place and comes to rest.
    function test_aTileRollsOnlyToANewFigure() {
        BoardsFixture.sellCars()
        const view = make()
        const tile = findChild(view, "tile-VAS taken")
        compare(tile.value, "$2,450")
        verify(!tile.rolling)
        BoardsFixture.reset()
        compare(findChild(view, "tile-VAS taken"), tile)
        verify(tile.value !== "$2,450")
        verify(tile.rolling)
        tryVerify(() => !tile.rolling)
    }

    function test_theEmptyNationalBoardShowsTheHeadlineAlone() {
        const view = make(executiveComponent)
        compare(shown(view, "tile").map((tile) => tile.value), ["0", "$0", "$0", "—", "0"])
        verify(!findChild(view, "byDay").visible)
        verify(!findChild(view, "byState").visible)
        verify(!findChild(view, "products").visible)
    }

    function test_theNationalBarsGrowOnceLoadedAndShowEightProducts() {
        BoardsFixture.sellTheCountry(12)
        const view = make(executiveComponent)
        tryVerify(() => view.board.appeared)
        const bars = shown(view, "bar")
        compare(bars.length, 3)
        tryCompare(bars[0], "height", 108)
        tryCompare(bars[2], "height", 108)
        tryCompare(bars[1], "height", 3)
        compare(bars[0].peak, true)
        compare(bars[1].peak, false)
        compare(findChild(view, "bestDay").text.startsWith("best "), true)
        compare(shown(view, "product").length, 8)
        compare(shown(view, "siteRow").length, 2)
    }

    // The board's pickers are named groups and every control has a name and a role.
    function test_everyControlOfTheBoardIsNamed() {
        BoardsFixture.sellCars()
        BoardsFixture.bookDrives()
        const view = make()
        tryVerify(() => findChild(view, "periodPicker") !== null && findChild(view, "periodPicker").visible)
        compare(Accessibility.faults(view), [])
        const period = Accessibility.describe(findChild(view, "periodPicker"))
        compare([period.role, period.name, period.description], [Accessible.Grouping, "Period", "Today"])
    }

    // On a board shorter than its content, each control Tab reaches is named and scrolled into
    // view: the diary's at the foot too.
    function test_theKeyboardReachesEveryControlInView() {
        BoardsFixture.sellCars()
        BoardsFixture.bookDrives()
        const view = createTemporaryObject(shortComponent, suite)
        tryVerify(() => findChild(view, "periodPicker") !== null && findChild(view, "periodPicker").visible)
        tryVerify(() => view.contentHeight > view.height)
        view.forceActiveFocus()
        compare(Keyboard.walkFaults(suite, Accessibility, view), [])
        keyClick(Qt.Key_Backtab)
        verify(view.contentItem.contentY > 0)
        verify(Keyboard.inView(Accessibility.focusItem(view)))
    }

    Component {
        id: shortComponent
        ManagerView {
            width: 900
            height: 360
            session: BoardsFixture.session
            site: "qld"
            period: "today"
        }
    }
}
