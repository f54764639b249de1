import QtQuick
import QtTest
import Kestrove.Settings
import Kestrove.TestFixtures
import Kestrove.TestSupport
import "../../support/keyboard.js" as Keyboard

TestCase {
    id: suite
    name: "SettingsView"
    when: windowShown
    visible: true
    width: 740
    height: 540

    // The main window's flag, which "Done" clears.
    QtObject {
        id: window
        property bool showingSettings: true
    }

    Component {
        id: settingsComponent
        SettingsView {
            anchors.fill: parent
            session: SettingsFixture.session
            contentView: window
        }
    }

    readonly property string roster: JSON.stringify([
        { id: "o", name: "Olive Hart", email: "olive@northside.com.au", active: true, bills: true, plan: "manager" },
        { id: "s", name: "Sam", email: "Sam@Northside.com.au", active: true, manages: true, plan: "manager" },
        { id: "r", name: "Rick Lee", email: "rick@northside.com.au", active: true, plan: "recorder",
          last_seen_at: "2026-12-01T09:00:00Z" }
    ])

    function init() {
        SettingsFixture.reset()
        window.showingSettings = true
    }

    function makeSettings() {
        const view = createTemporaryObject(settingsComponent, suite)
        verify(view)
        return view
    }

    function openSeats(view) {
        view.model.pane = "Team"
        const open = findChild(view, "open")
        tryVerify(() => open !== null && open.visible)
        mouseClick(open)
        const sheet = findChild(view, "seatsSheet")
        tryVerify(() => sheet.visible)
        tryVerify(() => findChild(sheet.contentItem, "seat-rick@northside.com.au") !== null, 20000,
                  JSON.stringify(findChild(sheet.contentItem, "seatsScroller") !== null))
        return sheet
    }

    function clickMenuEntry(menuButton, text) {
        menuButton.clicked()
        const menu = menuButton.menu
        tryVerify(() => menu.opened)
        for (let i = 0; i < menu.count; ++i) {
            const item = menu.itemAt(i)
            if (item && item.text === text) {
                item.action.trigger()
                menu.close()
                return
            }
        }
        fail("no entry " + text)
    }

    function test_aPlainSeatSeesThreePanesAndDoneCloses() {
        SettingsFixture.signIn("sam@northside.com.au", false, false, "[]")
        const view = makeSettings()
        compare(view.model.panes, ["General", "Account", "Status"])
        compare(view.model.pane, "General")
        verify(findChild(view, "pane-General") !== null)
        mouseClick(findChild(view, "done"))
        verify(!window.showingSettings)
    }

    function test_theWindowSettingStoresInTheKeychain() {
        const view = makeSettings()
        const picker = findChild(view, "window")
        verify(!findChild(view, "backToDefault").enabled)
        picker.pickAt(1)
        compare(SettingsFixture.keychainItem("solid-background"), "0")
        verify(findChild(view, "backToDefault").enabled)
        picker.pickAt(0)
        compare(SettingsFixture.keychainItem("solid-background"), "1")
    }

    function test_theAccentSwatchesAndTheirNote() {
        const view = makeSettings()
        mouseClick(findChild(view, "swatch-Forest"))
        compare(SettingsFixture.accent(), 3)
        verify(view.model.accentNote.startsWith("Forest paints the whole window."))
        const rings = ["Kestrove", "Halvane", "Pink", "Forest", "Graphite"].filter(
            (name) => findChild(findChild(view, "swatch-" + name), "ring").border.color.a > 0)
        compare(rings, ["Forest"])
        mouseClick(findChild(view, "backToDefault"))
        compare(SettingsFixture.accent(), 0)
        verify(!findChild(view, "backToDefault").enabled)
    }

    // A screen reader's press and toggle choose a theme as a click does, and only the theme's
    // swatch reads checked, the one chosen again too.
    function test_aScreenReaderChoosesTheAccent_data() {
        return [{ tag: "press", action: "Press" }, { tag: "toggle", action: "Toggle" }]
    }

    function test_aScreenReaderChoosesTheAccent(data) {
        const view = makeSettings()
        const names = ["Kestrove", "Halvane", "Pink", "Forest", "Graphite"]
        // The swatches checked, as the control holds it and as a screen reader is told it.
        const checked = () => [names.filter((name) => findChild(view, "swatch-" + name).checked),
                               names.filter((name) => Accessibility.describe(findChild(view, "swatch-" + name)).checked)]
        compare(Accessibility.describe(findChild(view, "swatch-Forest")).role, Accessible.RadioButton)
        compare(checked(), [["Kestrove"], ["Kestrove"]])
        for (const name of ["Forest", "Forest", "Halvane", "Kestrove"]) {
            verify(Accessibility.act(findChild(view, "swatch-" + name), data.action))
            compare(SettingsFixture.accent(), names.indexOf(name), name)
            compare(checked(), [[name], [name]])
            verify(findChild(findChild(view, "swatch-" + name), "ring").border.color.a > 0)
        }
        verify(view.model.accentNote.startsWith("Kestrove is the plain one"))
    }

    function test_theAccessKeyIsTakenWhenCommittedAndClearingItRemovesIt() {
        SettingsFixture.signIn("sam@northside.com.au", true, false, "[]")
        const view = makeSettings()
        view.model.pane = "HubSpot"
        const disclosure = findChild(view, "fallbackKey")
        tryVerify(() => disclosure !== null)
        const field = findChild(view, "accessKey")
        verify(!field.visible)
        mouseClick(disclosure)
        verify(field.visible)
        const input = findChild(field, "input")
        field.forceActiveFocus()
        for (const c of "pat-secret-1")
            keyClick(c)
        // Nothing is taken a keystroke at a time.
        compare(input.text, "pat-secret-1")
        compare(SettingsFixture.keychainItem("hubspot-token"), undefined)
        keyClick(Qt.Key_Return)
        compare(SettingsFixture.keychainItem("hubspot-token"), "pat-secret-1")

        field.forceActiveFocus()
        input.selectAll()
        for (const c of "pat-secret-2")
            keyClick(c)
        compare(SettingsFixture.keychainItem("hubspot-token"), "pat-secret-1")
        findChild(view, "done").forceActiveFocus()
        compare(SettingsFixture.keychainItem("hubspot-token"), "pat-secret-2")

        field.forceActiveFocus()
        input.selectAll()
        keyClick(Qt.Key_Backspace)
        keyClick(Qt.Key_Return)
        compare(SettingsFixture.keychainItem("hubspot-token"), undefined)
    }

    function test_takingBackOnesOwnOrTheOwnersSeatAsksFirst() {
        SettingsFixture.signIn("sam@northside.com.au", true, true, suite.roster)
        SettingsFixture.answer("seat_stop", ['{"ok": true}'])
        const view = makeSettings()
        const sheet = openSeats(view)
        const body = sheet.contentItem
        const question = findChild(body, "seatsContent").question

        clickMenuEntry(findChild(findChild(body, "seat-Sam@Northside.com.au"), "personMenu"), "Take the seat back")
        tryVerify(() => question.visible)
        compare(findChild(question, "takeBackTitle").text, "Take back your own seat?")
        findChild(question, "cancelTakeBack").clicked()
        tryVerify(() => !question.visible)

        clickMenuEntry(findChild(findChild(body, "seat-olive@northside.com.au"), "personMenu"), "Take the seat back")
        tryVerify(() => question.visible)
        compare(findChild(question, "takeBackTitle").text, "Take back the owner's seat?")
        findChild(question, "cancelTakeBack").clicked()
        tryVerify(() => !question.visible)
        compare(SettingsFixture.sent("seat_stop"), 0)

        clickMenuEntry(findChild(findChild(body, "seat-rick@northside.com.au"), "personMenu"), "Take the seat back")
        verify(!question.visible)
        tryVerify(() => SettingsFixture.sent("seat_stop") === 1)
        compare(SettingsFixture.lastSent("seat_stop").who, "r")
        compare(SettingsFixture.lastSent("seat_stop").on_off, false)
    }

    // The question is a sheet titled with it, its buttons named.
    function test_theTakeBackSheetIsTitledAndItsButtonsNamed() {
        SettingsFixture.signIn("sam@northside.com.au", true, true, suite.roster)
        const view = makeSettings()
        const body = openSeats(view).contentItem
        const question = findChild(body, "seatsContent").question
        clickMenuEntry(findChild(findChild(body, "seat-Sam@Northside.com.au"), "personMenu"), "Take the seat back")
        tryVerify(() => question.visible)
        compare(question.title, "Take back your own seat?")
        question.requestActivate()
        tryVerify(() => question.activeFocusItem !== null)
        compare(Keyboard.walkFaults(suite, Accessibility, question.contentItem), [])
        compare(Keyboard.tabWalk(suite, Accessibility, question.contentItem, 2), ["Take the seat back", "Cancel"])
        keyClick(Qt.Key_Space)
        tryVerify(() => !question.visible)
        compare(SettingsFixture.sent("seat_stop"), 0)
    }

    // The seats sheet is titled, and each control Tab reaches in it is named and in view, the
    // people to tick in their list too, each read as ticked or not; Space ticks one and the focus
    // stays on it.
    function test_theKeyboardWalksTheSeatsSheet() {
        SettingsFixture.signIn("sam@northside.com.au", true, true, suite.roster)
        SettingsFixture.salesPeople(["Ava Brooks", "Ben Ortiz", "Cal Dune", "Dan Avery", "Eve Fox", "Fay Gale",
                                     "Gus Hart", "Ivy Jones"])
        const view = makeSettings()
        const sheet = openSeats(view)
        compare(sheet.title, "Seats and keys")
        const body = sheet.contentItem
        sheet.requestActivate()
        tryVerify(() => sheet.activeFocusItem !== null)
        const mode = findChild(body, "mode")
        mode.pickAt(1)
        compare(Accessibility.describe(mode).description, "Several at once")
        tryVerify(() => findChild(body, "tick-ivy@northside.com.au") !== null)
        compare(Keyboard.walkFaults(suite, Accessibility, body), [])

        const row = Keyboard.tabTo(suite, Accessibility, body, "Ivy Jones")
        verify(row)
        verify(Keyboard.inView(row))
        const read = Accessibility.describe(row)
        compare([read.role, read.checkable, read.checked, read.description],
                [Accessible.CheckBox, true, false, "ivy@northside.com.au"])
        keyClick(Qt.Key_Space)
        compare(Accessibility.focusItem(body), row)
        verify(Accessibility.describe(row).checked)
        verify(findChild(row, "focusRing").visible)
        keyClick(Qt.Key_Space)
        verify(!Accessibility.describe(row).checked)

        // By hand, the address is named by its label, not by its example.
        findChild(body, "byHand").clicked()
        const email = findChild(body, "email")
        tryVerify(() => email.visible)
        compare(Keyboard.walkFaults(suite, Accessibility, body), [])
        verify(Keyboard.tabTo(suite, Accessibility, body, "Email address"))
    }

    function test_theOwnersPlanEntrySendsTheTierLowerCased() {
        SettingsFixture.signIn("sam@northside.com.au", true, true, suite.roster)
        SettingsFixture.answer("seat_plan", ['{"ok": true}'])
        const view = makeSettings()
        const body = openSeats(view).contentItem
        const plan = findChild(findChild(body, "seat-rick@northside.com.au"), "planMenu")
        verify(plan.visible)
        compare(plan.text, "Recorder")
        clickMenuEntry(plan, "Bridgetop")
        tryVerify(() => SettingsFixture.sent("seat_plan") === 1)
        compare(SettingsFixture.lastSent("seat_plan").tier, "bridgetop")
        compare(SettingsFixture.lastSent("seat_plan").who, "r")
    }

    function test_aRefusalShowsUntilALaterSuccess() {
        SettingsFixture.signIn("lee@northside.com.au", false, true, suite.roster)
        SettingsFixture.answer("seat_stop", ['{"ok": false, "why": "Seats are frozen this week."}', '{"ok": true}'])
        const view = makeSettings()
        const body = openSeats(view).contentItem
        const problem = findChild(body, "problem")
        const takeBack = findChild(findChild(body, "seat-rick@northside.com.au"), "seatButton")
        compare(takeBack.text, "Take back")
        compare(Accessibility.describe(takeBack).name, "Take back Rick Lee's seat")
        // A viewer who does not own the workspace has no menus, the owner's row included.
        verify(!findChild(findChild(body, "seat-olive@northside.com.au"), "personMenu").visible)
        takeBack.clicked()
        tryVerify(() => problem.visible)
        compare(problem.text, "Seats are frozen this week.")
        takeBack.clicked()
        tryVerify(() => !problem.visible)
        compare(SettingsFixture.sent("seat_stop"), 2)
    }

    function test_addingByHandAndTheDoneOfTheSeatsSheet() {
        SettingsFixture.signIn("sam@northside.com.au", true, true, suite.roster)
        SettingsFixture.answer("seat_add", ['{"ok": true, "key": "k-new", "name": "Jo Park"}'])
        const view = makeSettings()
        const sheet = openSeats(view)
        const body = sheet.contentItem
        findChild(body, "byHand").clicked()
        const add = findChild(body, "add")
        tryVerify(() => add.visible)
        verify(!add.enabled)
        findChild(body, "name").edit("Jo Park")
        findChild(body, "email").edit("jo@x")
        verify(add.enabled)
        add.clicked()
        compare(findChild(body, "problem").text, "That doesn't look like an email address.")
        compare(SettingsFixture.sent("seat_add"), 0)
        findChild(body, "email").edit(" jo@northside.com.au ")
        add.clicked()
        tryVerify(() => findChild(body, "added").visible)
        compare(SettingsFixture.lastSent("seat_add").mail, "jo@northside.com.au")
        verify(!findChild(body, "problem").visible)

        findChild(body, "seatsDone").clicked()
        tryVerify(() => !sheet.visible)
        verify(!view.showingSeats)
    }

    // A match is pressed as soon as the search shows it: the press lands on the person aimed at.
    function test_aPressOnAMatchAddsThatPerson() {
        SettingsFixture.signIn("sam@northside.com.au", true, true, suite.roster)
        SettingsFixture.salesPeople(["Ava Brooks", "Ben Ortiz", "Cal Dune", "Dan Avery"])
        SettingsFixture.answer("seat_add", ['{"ok": true, "key": "k-new", "name": "Dan Avery"}'])
        const view = makeSettings()
        const body = openSeats(view).contentItem
        findChild(body, "search").edit("av")
        tryVerify(() => findChild(body, "match-dan@northside.com.au") !== null)
        verify(findChild(body, "match-ava@northside.com.au") !== null)
        // Pressed in the first frame that shows the rows.
        waitForRendering(body)
        mouseClick(findChild(body, "match-dan@northside.com.au"))
        tryVerify(() => SettingsFixture.sent("seat_add") === 1)
        compare(SettingsFixture.lastSent("seat_add").mail, "dan@northside.com.au")
    }

    function test_theSeatCountsShareTheCardsWidth() {
        SettingsFixture.signIn("sam@northside.com.au", true, true, suite.roster)
        const view = makeSettings()
        const body = openSeats(view).contentItem
        const on = findChild(body, "onFloor")
        const never = findChild(body, "neverOpened")
        tryVerify(() => on.width > 200)
        fuzzyCompare(never.width, on.width, 1)
    }

    function test_returnInAFieldOfTheSeatsSheetIsTheFieldsOwn() {
        SettingsFixture.signIn("sam@northside.com.au", true, true, suite.roster)
        SettingsFixture.answer("seat_add", ['{"ok": true, "key": "k-new", "name": "Jo Park"}'])
        const view = makeSettings()
        const sheet = openSeats(view)
        const body = sheet.contentItem
        sheet.requestActivate()
        tryVerify(() => sheet.activeFocusItem !== null)

        // Return in the search has nothing to do, and the sheet stays.
        findChild(body, "search").forceActiveFocus()
        keyClick("r")
        keyClick(Qt.Key_Return)
        verify(view.showingSeats)
        verify(sheet.visible)

        // Return in a field typed by hand adds, as "Add" does.
        findChild(body, "byHand").clicked()
        findChild(body, "name").edit("Jo Park")
        const email = findChild(body, "email")
        tryVerify(() => email.visible)
        email.edit("jo@northside.com.au")
        email.forceActiveFocus()
        keyClick(Qt.Key_Return)
        tryVerify(() => findChild(body, "added").visible)
        compare(SettingsFixture.sent("seat_add"), 1)
        verify(view.showingSeats)
        verify(sheet.visible)
    }

    function test_returnInTheRepPickersFieldsLeavesTheWindowOpen() {
        SettingsFixture.signIn("sam@northside.com.au", false, false, suite.roster)
        const view = makeSettings()
        view.model.pane = "Account"
        const picker = findChild(view, "repPicker")
        tryVerify(() => picker !== null && picker.visible)
        compare(picker.model.face, "fallback")

        // Return takes the typed owner id; the settings stay up.
        const owner = findChild(picker, "ownerField")
        owner.forceActiveFocus()
        owner.edit("5077")
        keyClick(Qt.Key_Return)
        compare(SettingsFixture.ownerID(), "5077")
        verify(window.showingSettings)
    }

    // The sidebar is a list that Tab reaches and the arrows move along; then the pane's own
    // controls follow, each swatch among them, and Space on one chooses it.
    function test_theKeyboardChoosesThePaneAndReachesItsControls() {
        SettingsFixture.signIn("sam@northside.com.au", false, false, "[]")
        const view = makeSettings()
        const accents = view.model.accents.map((accent) => view.model.accentNameOf(accent))
        compare(Keyboard.tabWalk(suite, Accessibility, view, 4 + accents.length),
                ["General", "Done", "Appearance", "Window"].concat(accents))
        // The list's chosen row takes the focus, read as the list's selected item.
        verify(Keyboard.tabTo(suite, Accessibility, view, "General"))
        const sidebar = Accessibility.describe(findChild(view, "sidebar"))
        compare([sidebar.role, sidebar.name], [Accessible.List, "Settings"])
        compare(Accessibility.describe(Accessibility.focusItem(view)).role, Accessible.ListItem)
        verify(findChild(findChild(view, "pane-General"), "focusRing").visible)
        keyClick(Qt.Key_Down)
        compare(view.model.pane, "Account")
        compare(Accessibility.describe(Accessibility.focusItem(view)).name, "Account")
        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Down) // already the last
        compare(view.model.pane, "Status")
        keyClick(Qt.Key_Up)
        keyClick(Qt.Key_Up)
        compare(view.model.pane, "General")

        const forest = Keyboard.tabTo(suite, Accessibility, view, "Forest")
        verify(forest)
        verify(findChild(forest, "focusRing").visible)
        keyClick(Qt.Key_Space)
        compare(SettingsFixture.accent(), 3)
        verify(Accessibility.describe(forest).checked)
        // Return still presses "Done".
        keyClick(Qt.Key_Return)
        verify(!window.showingSettings)
    }

    // Every pane an owner who manages sees: each control has a name and a role.
    function test_everyPaneNamesItsControls_data() {
        return ["General", "Account", "Status", "HubSpot", "Team"].map((pane) => ({ tag: pane, pane: pane }))
    }

    function test_everyPaneNamesItsControls(data) {
        SettingsFixture.signIn("sam@northside.com.au", true, true, suite.roster)
        const view = makeSettings()
        tryVerify(() => view.model.panes.indexOf(data.pane) >= 0)
        view.model.pane = data.pane
        const content = findChild(view, "paneContent")
        tryVerify(() => content.item !== null && content.item.height > 0)
        compare(Accessibility.faults(view), [])
    }
}
