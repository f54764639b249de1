import QtQuick
import QtTest
import Kestrove.Design
import Kestrove.Dashboards
import Kestrove.TestFixtures
import Kestrove.TestSupport
import "../../support/keyboard.js" as Keyboard

TestCase {
    id: suite
    name: "RepPicker"
    when: windowShown
    visible: true
    width: 500
    height: 600

    Component {
        id: pickerComponent
        RepPicker {
            width: 420
        }
    }

    // Each test's controller goes when the next is made, or at the end, after the screens built on
    // it have gone.
    function cleanupTestCase() {
        PayFixture.release()
    }

    Component {
        id: payComponent
        PayView {
            width: 500
            height: 300
        }
    }

    function picker(session) {
        const made = createTemporaryObject(pickerComponent, suite, { session: session })
        verify(made)
        return made
    }

    function test_theFacesFollowTheSalesPeople() {
        const session = PayFixture.make("")
        const rep = picker(session)
        compare(rep.model.face, "fallback")
        verify(findChild(rep, "fallback").visible)
        compare(findChild(rep, "fallbackMessage").text,
                "Couldn't read the team from HubSpot. Type your details for now.")

        PayFixture.people(["Ava Brooks", "Ben Ortiz", "Dan Avery"])
        compare(rep.model.face, "chosen")
        compare(findChild(rep, "repName").text, "Choose your name")
        mouseClick(findChild(rep, "chosen"))
        compare(rep.model.face, "list")
        compare(rep.model.matches.length, 3)

        // A search survives the team going away and coming back.
        findChild(rep, "search").edit("av")
        compare(rep.model.matches.length, 2)
        PayFixture.people([])
        compare(rep.model.face, "fallback")
        PayFixture.people(["Ava Brooks", "Ben Ortiz", "Dan Avery"])
        compare(rep.model.face, "list")
        compare(rep.model.query, "av")
        compare(rep.model.matches.length, 2)

        findChild(rep, "search").edit("zz")
        verify(findChild(rep, "noOne").visible)
        // The clear control closes the list and empties the search.
        mouseClick(findChild(rep, "clear"))
        compare(rep.model.face, "chosen")
        compare(rep.model.query, "")
    }

    function test_pickingAPersonChoosesThemAndClosesTheList() {
        const session = PayFixture.make("")
        const rep = picker(session)
        PayFixture.people(["Ava Brooks", "Ben Ortiz"])
        mouseClick(findChild(rep, "chosen"))
        findChild(rep, "search").edit("ben")
        const people = findChild(rep, "people")
        tryVerify(() => findChild(people, "person") !== null)
        // Pressed in the first frame that shows the row.
        waitForRendering(rep)
        const row = findChild(people, "person")
        mouseClick(row)
        compare(PayFixture.ownerID(), "12")
        compare(PayFixture.repName(), "Ben Ortiz")
        compare(rep.model.face, "chosen")
        compare(rep.model.query, "")
        compare(findChild(rep, "repName").text, "Ben Ortiz")
        compare(rep.model.repInitials, "BO")
    }

    function test_anOwnerIdIsTakenOnReturnNotWhileTyped() {
        const session = PayFixture.make("")
        const rep = picker(session)
        // The pay screen reads the month of every rep it is given.
        const screen = createTemporaryObject(payComponent, suite, { session: session, y: 300 })
        tryVerify(() => screen.model.appeared)
        const before = PayFixture.payReads()
        const owner = findChild(rep, "ownerField")
        owner.forceActiveFocus()
        owner.edit("9")
        owner.edit("91")
        compare(PayFixture.ownerID(), "")
        wait(50)
        compare(PayFixture.payReads(), before)
        keyClick(Qt.Key_Return)
        compare(PayFixture.ownerID(), "91")
        // The month is read for the rep, and so are their value-added losses: one read or more.
        tryVerify(() => PayFixture.payReads() > before)

        // The name is taken as it is typed.
        findChild(rep, "nameField").edit("Ava")
        compare(PayFixture.repName(), "Ava")
        // Leaving the id field takes it too.
        owner.forceActiveFocus()
        owner.edit("915")
        findChild(rep, "nameField").forceActiveFocus()
        compare(PayFixture.ownerID(), "915")
    }

    // From the keyboard: "Change from …" hands the focus to the search that takes its place, and
    // choosing someone or the clear control hands it back; the list's controls are named, and a
    // person below the list's fold scrolls into view.
    function test_theKeyboardKeepsItsPlaceAsTheFacesChange() {
        const session = PayFixture.make("")
        const rep = picker(session)
        const names = ["Ava Brooks", "Ben Ortiz", "Cal Dune", "Dan Avery", "Eve Fox", "Fay Gale", "Gus Hart",
                       "Ivy Jones", "Jo King", "Kim Lane"]
        PayFixture.people(names)
        const chosen = findChild(rep, "chosen")
        rep.forceActiveFocus()
        verify(Keyboard.tabTo(suite, Accessibility, rep, "Choose your name", 4))
        keyClick(Qt.Key_Space)
        compare(rep.model.face, "list")
        tryVerify(() => Accessibility.describe(Accessibility.focusItem(rep)).name === "Find your name")
        const search = Accessibility.focusItem(rep)
        verify(search.visible)

        compare(Keyboard.walkFaults(suite, Accessibility, rep), [])
        const last = Keyboard.tabTo(suite, Accessibility, rep, "Kim Lane")
        verify(last)
        verify(findChild(rep, "people").contentItem.contentY > 0)
        verify(Keyboard.inView(last))

        verify(Keyboard.tabTo(suite, Accessibility, rep, "Cancel"))
        keyClick(Qt.Key_Space)
        compare(rep.model.face, "chosen")
        tryVerify(() => Accessibility.focusItem(rep) === chosen)
        verify(findChild(chosen, "focusRing").visible)

        keyClick(Qt.Key_Space)
        verify(Keyboard.tabTo(suite, Accessibility, rep, "Ben Ortiz"))
        keyClick(Qt.Key_Space)
        compare(PayFixture.repName(), "Ben Ortiz")
        tryVerify(() => Accessibility.focusItem(rep) === chosen)
        compare(Accessibility.describe(chosen).name, "Change from Ben Ortiz")
    }
}
