import QtQuick
import QtTest
import Kestrove.Design
import Kestrove.Dashboards
import Kestrove.TestFixtures
import Kestrove.TestSupport
import "../../support/keyboard.js" as Keyboard

TestCase {
    id: suite
    name: "MoreView"
    when: windowShown
    visible: true
    width: 700
    height: 700

    Component {
        id: moreComponent
        MoreView {
            width: 700
            height: 700
            page: "day"
        }
    }

    // Each test's controller goes when the next is made, or at the end, after the screens built on
    // it have gone.
    function cleanupTestCase() {
        PayFixture.release()
    }

    function titles(more) {
        return more.model.buttons.map((button) => button.title)
    }

    function test_payComesAndGoesWithTheTier() {
        const session = PayFixture.make("91")
        PayFixture.seat("bridgetop")
        const more = createTemporaryObject(moreComponent, suite, { session: session })
        compare(titles(more), ["My day", "Pay"])
        compare(more.model.shown, "day")
        verify(more.model.buttons[0].selected)

        mouseClick(findChild(more, "page_pay"))
        compare(more.page, "pay")
        compare(more.model.shown, "pay")
        const content = findChild(more, "content")
        tryVerify(() => content.item !== null && content.item.model.incentive !== undefined)

        // The tier goes: only "My day", not selected, over the day; the choice stays.
        PayFixture.seat("recorder")
        tryCompare(more.model, "shown", "day")
        compare(titles(more), ["My day"])
        verify(!more.model.buttons[0].selected)
        compare(more.page, "pay")
        PayFixture.seat("bridgetop")
        tryCompare(more.model, "shown", "pay")
        verify(more.model.buttons[1].selected)
    }

    // The page pressed from the keyboard keeps the focus, drawn, on its own button.
    function test_theKeyboardKeepsItsPlaceAcrossThePages() {
        const session = PayFixture.make("91")
        PayFixture.seat("bridgetop")
        const more = createTemporaryObject(moreComponent, suite, { session: session })
        more.forceActiveFocus()
        const pay = Keyboard.tabTo(suite, Accessibility, more, "Pay")
        verify(pay)
        keyClick(Qt.Key_Space)
        compare(more.model.shown, "pay")
        compare(Accessibility.focusItem(more), pay)
        verify(pay.visible)
        verify(findChild(pay, "focusRing").visible)
        keyClick(Qt.Key_Backtab)
        compare(Accessibility.describe(Accessibility.focusItem(more)).name, "My day")
        keyClick(Qt.Key_Space)
        compare(more.model.shown, "day")
        compare(Accessibility.describe(Accessibility.focusItem(more)).name, "My day")
    }
}
