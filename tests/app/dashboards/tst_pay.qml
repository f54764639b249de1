import QtQuick
import QtTest
import Kestrove.Design
import Kestrove.Dashboards
import Kestrove.TestFixtures
import Kestrove.TestSupport
import "../../support/keyboard.js" as Keyboard

TestCase {
    id: suite
    name: "PayView"
    when: windowShown
    visible: true
    width: 700
    height: 800

    Component {
        id: payComponent
        PayView {
            width: 700
            height: 800
        }
    }

    // Each test's controller goes when the next is made, or at the end, after the screens built on
    // it have gone.
    function cleanupTestCase() {
        PayFixture.release()
    }

    function pay(session, properties) {
        const made = createTemporaryObject(payComponent, suite, Object.assign({ session: session }, properties || {}))
        verify(made)
        return made
    }

    Component {
        id: heroComponent
        PayHero {
            width: 600
            month: "DECEMBER"
            incentive: "$1,200"
            appeared: true
        }
    }

    // The month's pay shows whole at first; a new figure rolls up into place and comes to rest.
    function test_theHeroFigureRollsOnlyWhenItChanges() {
        const hero = createTemporaryObject(heroComponent, suite)
        const figure = findChild(hero, "incentive")
        verify(!figure.rolling)
        compare(figure.opacity, 1)
        hero.incentive = "$1,450"
        verify(figure.rolling)
        tryVerify(() => !figure.rolling)
        compare(figure.offset, 0)
        compare(figure.opacity, 1)
    }

    function test_showingLoadsThenAppears() {
        const session = PayFixture.make("91")
        const before = PayFixture.payReads()
        const screen = pay(session)
        verify(!screen.model.appeared)
        tryVerify(() => screen.model.appeared)
        compare(PayFixture.payReads(), before + 1)
        compare(findChild(screen, "incentive").text, screen.model.incentive)
        verify(screen.model.incentive.startsWith("$"))
    }

    // The screen's model is shown with it: hidden and shown again, the month is read afresh.
    function test_theModelIsShownWithTheScreen() {
        const session = PayFixture.make("91")
        const screen = pay(session)
        tryVerify(() => screen.model.appeared)
        verify(screen.model.shown)
        const loaded = PayFixture.payReads()
        screen.visible = false
        verify(!screen.model.shown)
        screen.visible = true
        verify(screen.model.shown)
        tryVerify(() => PayFixture.payReads() === loaded + 1)
    }

    function test_anotherRepReloads() {
        const session = PayFixture.make("91")
        const screen = pay(session)
        tryVerify(() => screen.model.appeared)
        const loaded = PayFixture.payReads()
        PayFixture.chooseRep("92")
        tryVerify(() => PayFixture.payReads() === loaded + 1)
        // Back again within two minutes: the held statement is the other rep's, so it reloads.
        PayFixture.chooseRep("91")
        tryVerify(() => PayFixture.payReads() === loaded + 2)
    }

    function test_aReloadOfTheSameMonthLeavesTheBarsStanding() {
        const session = PayFixture.make("91")
        const screen = pay(session)
        tryVerify(() => screen.model.appeared)
        const earner = findChild(screen, "earner")
        verify(earner)
        const bar = findChild(earner, "earnerBar")
        tryVerify(() => bar.parent.grow === 1)
        const grown = bar.width
        const loaded = PayFixture.payReads()
        screen.model.refresh()
        tryVerify(() => PayFixture.payReads() === loaded + 1 && !PayFixture.payLoading())
        waitForRendering(screen)
        // The same row, its bar where it was: nothing collapsed to grow again.
        verify(findChild(screen, "earner") === earner)
        compare(bar.width, grown)
    }

    function test_refreshAlwaysAsksAgain() {
        const session = PayFixture.make("91", true)
        const screen = pay(session)
        tryVerify(() => screen.model.appeared)
        verify(findChild(screen, "problem").visible)
        verify(findChild(screen, "problemText").text.startsWith("Couldn't read the month: "))
        // Each press asks the CRM again.
        const before = PayFixture.payReads()
        mouseClick(findChild(screen, "refresh"))
        tryVerify(() => PayFixture.payReads() === before + 1 && !PayFixture.payLoading())
        mouseClick(findChild(screen, "refresh"))
        tryVerify(() => PayFixture.payReads() === before + 2)
    }

    function test_withoutARepTheMonthIsEmpty() {
        const session = PayFixture.make("")
        const screen = pay(session)
        tryVerify(() => screen.model.appeared)
        compare(findChild(screen, "problemText").text, "Pick who you are, top right, and your month appears here.")
        compare(findChild(screen, "incentive").text, "$0")
        verify(!findChild(screen, "chase").visible)
        verify(!findChild(screen, "earners").visible)
        verify(!findChild(screen, "deals").visible)
    }

    function test_aTapOpensOneWorkingAndClosesTheOther() {
        const session = PayFixture.make("91")
        const screen = pay(session)
        tryVerify(() => screen.model.appeared)
        PayFixture.twoDeals()
        waitForRendering(screen)
        const rows = findChildren(screen, "dealRow")
        const workings = findChildren(screen, "working")
        compare(rows.length, 2)
        compare(workings.length, 2)
        verify(!workings[0].visible && !workings[1].visible)

        // A working springs open, moving in from above as it fades in, and comes to rest whole.
        mouseClick(rows[0])
        compare(screen.opened, "101")
        verify(workings[0].moving)
        verify(!workings[1].visible)
        compare(findChild(rows[0], "chevron").name, "chevron-up")
        tryVerify(() => !workings[0].moving)
        compare(workings[0].shown, 1)
        verify(workings[0].visible)
        tryCompare(workings[0], "height", workings[0].fullHeight + 6)

        // Opening the other closes this one the same way: it is there until it has left.
        mouseClick(rows[1])
        compare(screen.opened, "102")
        verify(workings[0].moving && workings[1].moving)
        compare(findChild(rows[0], "chevron").name, "chevron-down")
        tryVerify(() => !workings[0].moving && !workings[1].moving)
        verify(!workings[0].visible)
        verify(workings[1].visible)

        // The link opens the deal on the controller's account.
        mouseClick(findChild(workings[1], "openInHubSpot"))
        const opened = PayFixture.opened()
        compare(opened.length, 1)
        verify(opened[0].endsWith("/contacts/" + PayFixture.portalID() + "/record/0-3/102"))

        mouseClick(rows[1])
        compare(screen.opened, undefined)
        tryVerify(() => !workings[1].visible)
    }

    function findChildren(item, name) {
        let found = []
        if (item.objectName === name)
            found.push(item)
        for (let i = 0; i < item.children.length; ++i)
            found = found.concat(findChildren(item.children[i], name))
        return found
    }

    // Tab reaches each deal of the month, named for it; Space opens its working as a tap does.
    function test_theKeyboardOpensADealsWorking() {
        const session = PayFixture.make("91")
        const screen = pay(session)
        tryVerify(() => screen.model.appeared)
        PayFixture.twoDeals()
        waitForRendering(screen)
        const rows = findChildren(screen, "dealRow")
        compare(rows.length, 2)
        compare(Accessibility.faults(screen), [])
        screen.forceActiveFocus()
        const name = Accessibility.describe(rows[1]).name
        verify(name.length > 0)
        verify(Keyboard.tabTo(suite, Accessibility, screen, name))
        verify(findChild(rows[1], "focusRing").visible)
        const closed = Accessibility.describe(rows[1])
        compare([closed.checkable, closed.checked], [true, false])
        keyClick(Qt.Key_Space)
        compare(screen.opened, "102")
        verify(Accessibility.describe(rows[1]).checked)
    }
}
