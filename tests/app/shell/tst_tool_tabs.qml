import QtQuick
import QtTest
import Kestrove.Design
import Kestrove.Shell
import Kestrove.TestFixtures
import Kestrove.TestSupport
import "../../support/keyboard.js" as Keyboard

TestCase {
    id: suite
    name: "ToolTabs"
    when: windowShown
    visible: true
    width: 800
    height: 120

    // The main window as the strip sees it: its selected tool, and no seat (a recorder's tabs).
    Component {
        id: stripComponent
        Item {
            property alias strip: strip
            property alias content: content
            QtObject {
                id: content
                property string tool: "record"
                property var seatSession: null
            }
            ToolTabs {
                id: strip
                width: 800
                contentView: content
            }
        }
    }

    function shown(item) {
        return item.visible && item.width > 0
    }

    function test_aTapChoosesTheToolAndTheChipShowsOffTheRecordPage() {
        const page = createTemporaryObject(stripComponent, suite)
        const strip = page.strip
        strip.appointmentID = "AP-77"
        const record = findChild(strip, "tab-record")
        const phone = findChild(strip, "tab-iphone")
        verify(record !== null && phone !== null)
        compare(findChild(strip, "tab-deal"), null)
        const chip = findChild(strip, "carChip")
        verify(!chip.visible)
        verify(!findChild(strip, "openInBrowser").visible)

        const marker = findChild(strip, "marker")
        mouseClick(phone)
        compare(page.content.tool, "iphone")
        // The chosen tab takes the accent; the one left goes back to the secondary colour.
        tryVerify(() => Qt.colorEqual(phone.tint, Style.accent))
        tryVerify(() => Qt.colorEqual(record.tint, Style.secondary))
        tryVerify(() => chip.visible)
        compare(findChild(strip, "appointmentID").text, "AP-77")
        // The marker springs under the chosen tab and comes to rest there exactly.
        tryVerify(() => marker.width === phone.width && Math.abs(marker.x - phone.mapToItem(marker.parent, 0, 0).x) < 0.01)

        // No id, no chip; an empty one still shows "Car".
        strip.appointmentID = undefined
        verify(!chip.visible)
        strip.appointmentID = ""
        verify(chip.visible)
    }

    // A manager's strip in a narrow window: the tabs scroll, the chosen one into view beside the
    // chip.
    Component {
        id: narrowComponent
        Item {
            property alias strip: strip
            property alias content: content
            QtObject {
                id: content
                property string tool: "record"
                property var seatSession: ShellFixture.seatSession
            }
            ToolTabs {
                id: strip
                width: 420
                contentView: content
                appointmentID: "AP-77"
            }
        }
    }

    function test_aNarrowStripKeepsTheChosenTabAndTheChipInView() {
        ShellFixture.signInAs("manager")
        const page = createTemporaryObject(narrowComponent, suite)
        const strip = page.strip
        const chip = findChild(strip, "carChip")
        page.content.tool = "championship"
        tryVerify(() => chip.visible && chip.mapToItem(strip, chip.width, 0).x <= strip.width)
        const tab = findChild(strip, "tab-championship")
        // The tab's both edges, in the strip, lie left of the chip (the first thing shown right
        // of the tabs here, where the tool has no address and so no link).
        tryVerify(() => {
            const left = tab.mapToItem(strip, 0, 0).x
            const right = tab.mapToItem(strip, tab.width, 0).x
            return left >= 0 && right <= chip.mapToItem(strip, 0, 0).x
        })
    }

    // A mouse's wheel turns vertically; the narrow strip moves sideways with it, both ways, and
    // stops at its ends.
    function test_aWheelMovesTheNarrowStripSideways() {
        ShellFixture.signInAs("manager")
        const page = createTemporaryObject(narrowComponent, suite)
        const strip = page.strip
        const first = findChild(strip, "tab-dashboard")
        const left = () => first.mapToItem(strip, 0, 0).x
        tryVerify(() => first.width > 0 && left() > 0)
        const start = left()
        mouseWheel(first, 2, 2, 0, -120)
        tryVerify(() => left() < start)
        for (let turn = 0; turn < 40; ++turn)
            mouseWheel(strip, 10, strip.height / 2, 0, -120)
        const more = findChild(strip, "tab-more")
        const chip = findChild(strip, "carChip")
        tryVerify(() => more.mapToItem(strip, more.width, 0).x <= chip.mapToItem(strip, 0, 0).x)
        for (let turn = 0; turn < 40; ++turn)
            mouseWheel(strip, 10, strip.height / 2, 0, 120)
        tryVerify(() => left() === start)
    }

    // The tabs are a tab bar: Tab reaches the chosen tab, the arrows move along the tabs, Space
    // opens the one with the focus, and a narrow strip brings the focused tab into view.
    function test_theKeyboardMovesAlongTheTabsAndSpaceOpensOne() {
        ShellFixture.signInAs("manager")
        const page = createTemporaryObject(narrowComponent, suite)
        const strip = page.strip
        const title = (tool) => strip.rules.title(tool)
        const focusedName = () => Accessibility.describe(Accessibility.focusItem(strip)).name
        tryVerify(() => strip.rules.tools.length > 3)
        const tools = strip.rules.tools
        compare(Accessibility.faults(strip), [])
        const bar = Accessibility.describe(findChild(strip, "tabs"))
        compare([bar.role, bar.name], [Accessible.PageTabList, "Tools"])

        page.forceActiveFocus()
        // Only the chosen tab is in the Tab chain.
        compare(Keyboard.tabWalk(suite, Accessibility, page, 2), [title("record"), title("record")])
        const chosen = Accessibility.describe(findChild(strip, "tab-record"))
        compare([chosen.role, chosen.checked], [Accessible.PageTab, true])
        verify(findChild(findChild(strip, "tab-record"), "focusRing").visible)

        const at = tools.indexOf("record")
        keyClick(Qt.Key_Right)
        compare(focusedName(), title(tools[at + 1]))
        compare(page.content.tool, "record")
        keyClick(Qt.Key_Left)
        keyClick(Qt.Key_Left)
        compare(focusedName(), title(tools[Math.max(0, at - 1)]))

        // Along to the last, which lies past the narrow strip's edge until it is reached.
        for (let i = 0; i < tools.length; ++i)
            keyClick(Qt.Key_Right)
        const last = tools[tools.length - 1]
        compare(focusedName(), title(last))
        const lastTab = findChild(strip, "tab-" + last)
        const chip = findChild(strip, "carChip")
        tryVerify(() => lastTab.mapToItem(strip, lastTab.width, 0).x <= chip.mapToItem(strip, 0, 0).x)
        keyClick(Qt.Key_Space)
        compare(page.content.tool, last)
        tryVerify(() => Accessibility.describe(lastTab).checked)
        verify(!Accessibility.describe(findChild(strip, "tab-record")).checked)
    }
}
