import QtQuick
import QtTest
import Kestrove.Dashboards
import Kestrove.TestFixtures
import Kestrove.TestSupport
import "../../support/keyboard.js" as Keyboard

TestCase {
    id: suite
    name: "Dashboard"
    when: windowShown
    visible: true
    width: 660
    height: 900

    Component { id: dashboardComponent; DashboardView { width: 640; height: 880 } }
    Component { id: dayComponent; DayView { width: 640; height: 880 } }

    property var session: null

    function init() {
        session = DashboardFixture.make()
        DashboardFixture.dayAnswers(["AB1234 - Mia Chen", "CD5678 - Sam Ng"], false, ["AB1234 - Mia Chen", "CD5678 - Sam Ng"])
    }

    function cleanup() {
        DashboardFixture.release()
        session = null
    }

    function dashboard() {
        return createTemporaryObject(dashboardComponent, suite, { session: suite.session })
    }

    // Every item under `root` whose objectName is `name`, depth first.
    function findAll(root, name) {
        let found = []
        let seen = new Set()
        const visit = (item) => {
            if (!item || seen.has(item))
                return
            seen.add(item)
            if (item.objectName === name)
                found.push(item)
            const children = item.children || []
            for (let i = 0; i < children.length; ++i)
                visit(children[i])
            if (item.contentItem)
                visit(item.contentItem)
        }
        visit(root)
        return found
    }

    // Opens the floor list.
    function openFloor(view) {
        mouseClick(findChild(view, "floorButton"))
        settled(view)
    }

    // Waits until the floor list has stopped moving (a click on what it has not uncovered yet goes
    // nowhere).
    function settled(view) {
        const list = findChild(view, "floorList")
        tryVerify(() => list.settled)
    }

    function test_showingStartsTheFourLoads() {
        dashboard()
        tryVerify(() => DashboardFixture.count("followUps") === 1 && DashboardFixture.count("floor") === 1
            && DashboardFixture.count("site") === 1 && DashboardFixture.count("day") === 1,
            5000, "asked: " + DashboardFixture.asked())
    }

    function test_anotherRepReadsTheDayAgainThenTheFollowUps() {
        const view = dashboard()
        tryVerify(() => DashboardFixture.count("day") === 1 && DashboardFixture.count("followUps") === 1)
        // Within the follow-ups' ten minutes and the same day: only forced reads go out.
        DashboardFixture.forget()
        DashboardFixture.chooseRep("12")
        tryVerify(() => DashboardFixture.count("followUps") === 1, 5000, "asked: " + DashboardFixture.asked())
        const asked = DashboardFixture.asked().filter((kind) => kind === "day" || kind === "followUps")
        compare(asked, ["day", "followUps"])
    }

    function test_theOpenFloorListIsWatchedUntilItCloses() {
        DashboardFixture.floor([{ id: "d1", name: "ABC123 - Jo Smith", minutes: 5, state: "QLD" }])
        const view = dashboard()
        tryVerify(() => DashboardFixture.count("floor") === 1)
        const button = findChild(view, "floorButton")
        tryVerify(() => findChild(button, "floorCount").text === "1 on the floor")
        DashboardFixture.forget()

        mouseClick(button)
        // Read at once, then again after each wait.
        tryVerify(() => DashboardFixture.count("floor") === 1 && DashboardFixture.waits() === 1)
        DashboardFixture.wake()
        tryVerify(() => DashboardFixture.count("floor") === 2 && DashboardFixture.waits() === 1)

        mouseClick(button)
        DashboardFixture.wake()
        wait(50)
        compare(DashboardFixture.count("floor"), 2)
        compare(DashboardFixture.waits(), 0)
    }

    function test_leavingTheDashboardStopsTheWatch() {
        const view = dashboard()
        mouseClick(findChild(view, "floorButton"))
        tryVerify(() => DashboardFixture.waits() === 1)
        view.destroy()
        tryVerify(() => DashboardFixture.waits() === 0)
    }

    function test_startingAWaitingCustomerWhoCannotStartGreetsNobody() {
        suite.session.setChosenSiteValue("QLD")
        DashboardFixture.floor([{ id: "d1", name: "ABC123 - Jo Smith", minutes: 25, state: "QLD" }])
        const view = dashboard()
        openFloor(view)
        tryVerify(() => findAll(view, "start").some((button) => button.help === "Sit down with Jo Smith"))
        settled(view)
        const start = findAll(view, "start").find((button) => button.help === "Sit down with Jo Smith")
        verify(DashboardFixture.blockRecordings())
        mouseClick(start)
        wait(100)
        verify(!DashboardFixture.isRecording())
        compare(DashboardFixture.greetings(), 0)
        compare(DashboardFixture.manualEntry(), "ABC123")
    }

    function test_startsAreOffWhileRecording() {
        suite.session.setChosenSiteValue("QLD")
        DashboardFixture.floor([{ id: "d1", name: "ABC123 - Jo Smith", minutes: 25, state: "QLD" }])
        const view = dashboard()
        openFloor(view)
        tryVerify(() => findAll(view, "start").length === 3) // one waiting, two booked
        verify(findAll(view, "start").every((button) => button.enabled))
        DashboardFixture.startRecording()
        tryVerify(() => findAll(view, "start").every((button) => !button.enabled))
    }

    function test_startingABookingTypesItsReferenceAndStartsTheCustomer() {
        const view = dashboard()
        tryVerify(() => findAll(view, "booking").length === 2)
        const start = findAll(view, "start").find((button) => button.help === "Start the visit — checks Mia Chen in")
        verify(start)
        mouseClick(start)
        tryVerify(() => DashboardFixture.customers() === 1)
        compare(DashboardFixture.references(), ["AB1234"])
    }

    // Start pressed from the keyboard is disabled as the recording starts: the focus goes to the
    // row's menu, and Tab goes on from there, not from the window's top. So on a booking and on
    // a customer waiting on the floor.
    function test_startFromTheKeyboardKeepsItsPlaceInTheRow_data() {
        return [
            { tag: "booking", name: "Mia Chen", floor: false },
            { tag: "waiting", name: "Jo Smith", floor: true },
        ]
    }

    function test_startFromTheKeyboardKeepsItsPlaceInTheRow(data) {
        if (data.floor) {
            suite.session.setChosenSiteValue("QLD")
            DashboardFixture.floor([{ id: "d1", name: "ABC123 - Jo Smith", minutes: 25, state: "QLD" }])
        }
        const view = dashboard()
        tryVerify(() => findAll(view, "booking").length === 2)
        if (data.floor) {
            openFloor(view)
            tryVerify(() => findAll(view, "start").length === 3)
        }
        view.forceActiveFocus()
        const walk = Keyboard.tabWalk(suite, Accessibility, view, 40)
        const after = walk.slice(walk.indexOf("More for " + data.name) + 1).find((name) => !name.startsWith("Start "))
        verify(Keyboard.tabTo(suite, Accessibility, view, "Start " + data.name))
        keyClick(Qt.Key_Space)
        tryVerify(() => DashboardFixture.isRecording())
        tryVerify(() => Accessibility.describe(Accessibility.focusItem(view)).name === "More for " + data.name, 5000,
                  Accessibility.describe(Accessibility.focusItem(view)).name)
        compare(Keyboard.tabWalk(suite, Accessibility, view, 1), [after])
    }

    function test_aBookingLinksItsDealOnlyWithACrmAccount_data() {
        return [ { tag: "account", account: true }, { tag: "no account", account: false } ]
    }

    function test_aBookingLinksItsDealOnlyWithACrmAccount(data) {
        session = DashboardFixture.make(true, data.account)
        DashboardFixture.dayAnswers(["AB1234 - Mia Chen"], false, ["AB1234 - Mia Chen"])
        const view = dashboard()
        tryVerify(() => findAll(view, "booking").length === 1)
        const booking = findAll(view, "booking")[0]
        const reference = findChild(booking, "reference")
        compare(reference.text, "AB1234")
        compare(reference.link, data.account)
        compare(reference.help.length > 0, data.account)
        compare(booking.booking.menu.includes("Open the deal in HubSpot"), data.account)
        // The menu draws its entries in order, a divider before the links when there are any.
        const panel = findChild(booking, "menu").menu
        const entries = booking.booking.menu
        compare(entries.includes(""), data.account)
        compare(panel.count, entries.length)
        for (let i = 0; i < entries.length; ++i)
            compare(panel.actionAt(i) ? panel.actionAt(i).text : "", entries[i])
        mouseClick(reference)
        compare(DashboardFixture.opened().length, data.account ? 1 : 0)
    }

    // Without a CRM account nothing offers to open a CRM page: the waiting row's menu has neither
    // the entry nor the divider before it, and a follow-up row is plain text, no link.
    function test_withoutACrmAccountNothingOffersItsPage_data() {
        return [ { tag: "account", account: true }, { tag: "no account", account: false } ]
    }

    function test_withoutACrmAccountNothingOffersItsPage(data) {
        session = DashboardFixture.make(true, data.account)
        suite.session.setChosenSiteValue("QLD")
        DashboardFixture.floor([{ id: "d1", name: "ABC123 - Jo Smith", minutes: 25, state: "QLD" }])
        const view = dashboard()
        openFloor(view)
        tryVerify(() => findAll(view, "menu").some((button) => button.Accessible.name === "More for Jo Smith"))
        const menu = findAll(view, "menu").find((button) => button.Accessible.name === "More for Jo Smith").menu
        const entries = []
        for (let i = 0; i < menu.count; ++i)
            entries.push(menu.actionAt(i) ? menu.actionAt(i).text : "")
        compare(entries, data.account ? ["Test drive done", "", "Open the deal in HubSpot"] : ["Test drive done"])

        DashboardFixture.followUps(["Mia Chen"])
        const section = createTemporaryObject(followUpsComponent, suite,
            { model: createTemporaryObject(followUpsModel, suite, { session: suite.session }), open: true })
        tryVerify(() => findChild(section, "followUp") !== null)
        const row = findChild(section, "followUp")
        compare(findChild(row, "chevron").visible, data.account)
        compare((row.help ?? "").length > 0, data.account)
        compare(row.activeFocusOnTab, data.account)
        compare(Accessibility.describe(row).role, data.account ? Accessible.Button : Accessible.Grouping)
        compare(Accessibility.describe(row).name, "Mia Chen")
        mouseClick(row)
        compare(DashboardFixture.opened().length, data.account ? 1 : 0)
    }
    Component { id: followUpsModel; FollowUpsModel { } }

    function test_aFailedDayReadSaysSoAndTheNextShowingReadsAgain() {
        DashboardFixture.dayAnswers(500, false, ["AB1234 - Mia Chen"])
        let view = dashboard()
        const empty = findChild(view, "todayEmpty")
        tryVerify(() => empty.visible && empty.text.startsWith("Couldn't read the bookings: "), 5000, empty.text)
        view.destroy()
        wait(0)
        view = dashboard()
        tryVerify(() => DashboardFixture.count("day") === 2)
        tryVerify(() => findAll(view, "booking").length === 1)
        verify(!findChild(view, "todayEmpty").visible)
    }

    function test_aDayStillBeingReadShowsTheSpinnerAlone() {
        DashboardFixture.dayAnswers(["AB1234 - Mia Chen"], true, ["AB1234 - Mia Chen"])
        const day = createTemporaryObject(dayComponent, suite, { session: suite.session })
        const view = dashboard()
        tryVerify(() => DashboardFixture.count("day") === 1)
        // Nothing is known of the day yet: no "nothing booked", on either screen.
        verify(findChild(day, "spinner").visible)
        verify(!findChild(day, "emptyCard").visible)
        verify(findChild(view, "todaySpinner").visible)
        verify(!findChild(view, "todayEmpty").visible)

        DashboardFixture.openGate()
        tryVerify(() => findAll(day, "booking").length === 1)
        verify(!findChild(day, "spinner").visible)
        verify(!findChild(day, "emptyCard").visible)
        tryVerify(() => findAll(view, "booking").length === 1)
        verify(!findChild(view, "todaySpinner").visible)
    }

    function test_anOlderDaysLateAnswerNeverTakesTheNewerDaysPlace() {
        // Today's read is held at the fake; the rep steps back a day at once.
        DashboardFixture.dayAnswers(["TODAY1 - Held Back"], true, ["PREV1 - Quick Answer"])
        const view = createTemporaryObject(dayComponent, suite, { session: suite.session })
        tryVerify(() => DashboardFixture.count("day") === 1)
        verify(findChild(view, "spinner").visible)
        const title = findChild(view, "title")
        compare(title.text, "Today")
        mouseClick(findChild(view, "previous"))
        verify(title.text !== "Today")
        tryVerify(() => findAll(view, "booking").length === 1)
        compare(findAll(view, "booking")[0].modelData.name, "Quick Answer")
        verify(!findChild(view, "spinner").visible)

        DashboardFixture.openGate()
        wait(100)
        tryVerify(() => !DashboardFixture.dayLoading())
        compare(findAll(view, "booking").length, 1)
        compare(findAll(view, "booking")[0].modelData.name, "Quick Answer")

        // Back on today the held day is read again, and only today's rows show.
        mouseClick(findChild(view, "today"))
        compare(title.text, "Today")
        compare(findAll(view, "booking").length, 0)
        tryVerify(() => findAll(view, "booking").length === 1)
        compare(findAll(view, "booking")[0].modelData.name, "Quick Answer")
    }

    function test_dayViewRecordIsOffWhileRecording() {
        const view = createTemporaryObject(dayComponent, suite, { session: suite.session })
        tryVerify(() => findAll(view, "record").length === 2)
        verify(findAll(view, "record").every((button) => button.enabled))
        DashboardFixture.startRecording()
        tryVerify(() => findAll(view, "record").every((button) => !button.enabled && button.opacity < 0.5))
    }

    function test_theFirstPillStoresTheShowroom() {
        DashboardFixture.floor([{ id: "d1", name: "ABC123 - Jo Smith", minutes: 5, state: "NSW" }])
        const view = dashboard()
        openFloor(view)
        const title = findChild(view, "floorTitle")
        tryVerify(() => title.text === "Where are you?")
        tryVerify(() => findChild(view, "floorPrompt").visible)
        tryVerify(() => {
            const pill = findChild(view, "pillNSW")
            return pill !== null && findChild(pill, "count").text === "1"
        })
        settled(view)
        mouseClick(findChild(view, "pillNSW"))
        tryVerify(() => DashboardFixture.mySite() === "NSW")
        compare(DashboardFixture.chosenSite(), "NSW")
        tryVerify(() => title.text === "On the floor")
        tryVerify(() => !findChild(view, "floorPrompt").visible)
        // A rep who is not a manager sees no pills once the showroom is set.
        tryVerify(() => findChild(view, "pillNSW") === null)
    }

    // The dashboard's controls each have a name and a role, and the floor button opens the floor
    // list from the keyboard.
    function test_theKeyboardOpensTheFloorList() {
        const view = dashboard()
        const button = findChild(view, "floorButton")
        tryVerify(() => button.visible && button.width > 0)
        compare(Accessibility.faults(view), [])
        view.forceActiveFocus()
        const name = Accessibility.describe(button).name
        verify(name.startsWith("Floor"), name)
        verify(Keyboard.tabTo(suite, Accessibility, view, name))
        const closed = Accessibility.describe(button)
        compare([closed.checkable, closed.checked], [true, false])
        keyClick(Qt.Key_Space)
        settled(view)
        verify(Accessibility.describe(button).checked)
        compare(Accessibility.faults(view), [])
    }

    // On a dashboard shorter than its content Tab reaches every control, named and scrolled into
    // view; each Start says whom it starts.
    function test_theKeyboardWalksTheDashboardInView() {
        suite.session.setChosenSiteValue("QLD")
        DashboardFixture.floor([{ id: "d1", name: "ABC123 - Jo Smith", minutes: 25, state: "QLD" }])
        const view = createTemporaryObject(dashboardComponent, suite, { session: suite.session, height: 320 })
        openFloor(view)
        tryVerify(() => findAll(view, "start").length === 3)
        view.forceActiveFocus()
        compare(Keyboard.walkFaults(suite, Accessibility, view), [])
        const starts = findAll(view, "start").map((button) => Accessibility.describe(button).name)
        compare(starts.sort(), ["Start Jo Smith", "Start Mia Chen", "Start Sam Ng"])
        const start = Keyboard.tabTo(suite, Accessibility, view, "Start Sam Ng")
        verify(start)
        verify(findChild(view, "scroller").contentY > 0)
        verify(Keyboard.inView(start))
    }

    // The day's bookings below the fold scroll into view as Tab reaches them; "Record" says whom
    // it records.
    function test_theKeyboardWalksTheDayInView() {
        const names = []
        for (let i = 0; i < 8; ++i)
            names.push("AB12" + i + "0 - Customer " + i)
        DashboardFixture.dayAnswers(names, false, names)
        const view = createTemporaryObject(dayComponent, suite, { session: suite.session, height: 400 })
        tryVerify(() => findAll(view, "record").length === 8)
        view.forceActiveFocus()
        compare(Keyboard.walkFaults(suite, Accessibility, view), [])
        const last = Keyboard.tabTo(suite, Accessibility, view, "Record Customer 7")
        verify(last)
        verify(Keyboard.inView(last))
        verify(last.mapToItem(view, 0, 0).y > 0)
    }

    // The follow-ups header reads as open or closed with its list.
    function test_theFollowUpsHeaderReadsWhetherItIsOpen() {
        const section = createTemporaryObject(followUpsComponent, suite)
        const header = findChild(section, "followUpsHeader")
        const closed = Accessibility.describe(header)
        compare([closed.checkable, closed.checked], [true, false])
        section.open = true
        compare(Accessibility.describe(header).checked, true)
        section.open = false
        compare(Accessibility.describe(header).checked, false)
    }
    Component { id: followUpsComponent; FollowUpsSection { width: 400 } }
}
