import QtQuick
import QtQuick.Controls as C
import QtQuick.Layouts
import QtTest
import Kestrove.Design
import Kestrove.TestSupport
import "../../support/keyboard.js" as Keyboard

// The follower of a page with a scroll bar, as the sheets and pages place it: what the user
// scrolls stays where they put it, and the page's own moves keep the control followed.
TestCase {
    id: suite
    name: "ScrollFollow"
    when: windowShown
    visible: true
    width: 400
    height: 400

    // A page a few controls high over a long content: room over the first control, a section under
    // it that changes its height (as a choice changes the line under it), and a control at the end.
    Component {
        id: pageComponent
        Item {
            id: page
            width: 300
            height: 200
            property real over: 0
            property real above: 10
            property real grown: 20
            property real below: 600
            property alias scroller: scroller
            property alias flick: scroller.contentItem
            property alias first: first
            property alias late: late
            property alias last: last

            C.ScrollView {
                id: scroller
                anchors.fill: parent
                contentWidth: availableWidth
                contentHeight: column.implicitHeight
                C.ScrollBar.vertical.policy: C.ScrollBar.AlwaysOn

                ColumnLayout {
                    id: column
                    width: scroller.availableWidth
                    spacing: 10
                    Item { Layout.preferredHeight: page.over }
                    BorderedButton { id: first; text: "First" }
                    Rectangle { Layout.fillWidth: true; Layout.preferredHeight: page.grown; color: "grey" }
                    Item { Layout.preferredHeight: page.above }
                    BorderedButton { id: late; text: "Late" }
                    Item { Layout.preferredHeight: page.below }
                    BorderedButton { id: last; text: "Last" }
                }
            }
            ScrollFollow { flickable: scroller.contentItem }
        }
    }

    function makePage(properties) {
        const page = createTemporaryObject(pageComponent, suite, properties || {})
        waitForRendering(page)
        return page
    }

    // The ways a user scrolls the page down by hand, from its top.
    function dragTheHandle(page) {
        const bar = page.scroller.C.ScrollBar.vertical
        const x = bar.width / 2
        const y = bar.position * bar.height + 4
        mousePress(bar, x, y)
        for (let step = 1; step <= 6; ++step)
            mouseMove(bar, x, y + step * 15)
        mouseRelease(bar, x, y + 90)
    }

    // Below the handle, clear of the corner where the other bar stands.
    function pressTheTrack(page) {
        const bar = page.scroller.C.ScrollBar.vertical
        mouseClick(bar, bar.width / 2, bar.height * 0.75)
    }

    function turnTheWheel(page) {
        mouseWheel(page.scroller, 100, 100, 0, -240)
    }

    function test_whatTheUserScrollsStaysWhereTheyPutIt_data() {
        return [
            { tag: "the scroll bar's handle dragged", scroll: dragTheHandle },
            { tag: "a press on the scroll bar's track", scroll: pressTheTrack },
            { tag: "the wheel", scroll: turnTheWheel },
        ]
    }

    function test_whatTheUserScrollsStaysWhereTheyPutIt(data) {
        const page = makePage()
        const flick = page.flick
        page.first.forceActiveFocus(Qt.TabFocusReason)
        compare(flick.contentY, 0)
        data.scroll(page)
        // The movement a scroll sets going ends where it ends.
        tryVerify(() => !flick.moving)
        const scrolled = flick.contentY
        verify(scrolled > 50, scrolled)
        verify(!Keyboard.inView(page.first))
        // The content's height changes: the page stays, and again when the control moves.
        page.grown = 80
        Accessibility.settle(page)
        compare(flick.contentY, scrolled)
        page.over = 30
        Accessibility.settle(page)
        compare(flick.contentY, scrolled)
        // Once the focus moves, the control that takes it is shown again.
        keyClick(Qt.Key_Tab)
        verify(Keyboard.inView(page.late), flick.contentY)
    }

    // The page moves on its own, back within its bounds, when it grows or its content shrinks
    // while it stands at its end: the control is still followed as a late arrangement moves it.
    function test_thePagesOwnMovesKeepTheControlFollowed_data() {
        return [
            { tag: "the content shrinks", change: (page) => { page.grown = 0 } },
            { tag: "the page grows", change: (page) => { page.height = 260 } },
        ]
    }

    function test_thePagesOwnMovesKeepTheControlFollowed(data) {
        const page = makePage()
        const flick = page.flick
        page.last.forceActiveFocus(Qt.TabFocusReason)
        Accessibility.settle(page)
        verify(Keyboard.inView(page.last))
        const end = flick.contentHeight - flick.height
        compare(flick.contentY, end)
        data.change(page)
        Accessibility.settle(page)
        verify(flick.contentY < end, flick.contentY)
        page.above = 400
        Accessibility.settle(page)
        verify(Keyboard.inView(page.last), flick.contentY)
    }
}
