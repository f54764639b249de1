import QtQuick
import QtTest
import Kestrove.Shell
import Kestrove.TestFixtures

TestCase {
    id: suite
    name: "Header"
    when: windowShown
    visible: true
    width: 720
    height: 200

    // What the main window gives the header: the flags its buttons set.
    QtObject {
        id: window
        property bool showingSettings: false
        property bool showingLosses: false
        property QtObject seatSession: ShellFixture.seatSession
    }

    Component {
        id: headerComponent
        Header {
            width: suite.width
            session: ShellFixture.session
            contentView: window
        }
    }

    function make() {
        ShellFixture.signInAs("manager")
        const header = createTemporaryObject(headerComponent, suite)
        // Clicks land where the row put its buttons, so wait until it has laid them out.
        const menu = findChild(header, "menu")
        tryVerify(() => menu.width > 0 && menu.mapToItem(header, 0, 0).x > header.width / 2)
        return header
    }

    function test_theBrandShowsTheWholeArtwork() {
        const header = make()
        const brand = findChild(header, "brand")
        compare(brand.height, 95)
        // The artwork is 160 × 95: its whole width shows at the brand's height.
        tryCompare(brand, "width", 160)
    }

    // The cross on the last loss hides the bell and closes the popover: the flag goes with it, so
    // the next loss the watch finds rings the bell without opening the popover.
    function test_thePopoverClearsItsFlagHoweverItCloses() {
        // Clearing the flag as the popover closes must not re-enter the binding that closed it.
        failOnWarning(/Binding loop/)
        const header = make()
        window.showingLosses = false
        ShellFixture.setLosses(1)
        const bell = findChild(header, "bell")
        const popover = findChild(header, "lossPopover")
        tryVerify(() => bell.visible && bell.width > 0)
        mouseClick(bell)
        verify(window.showingLosses)
        tryVerify(() => popover.opened)
        let cross = null
        tryVerify(() => (cross = findChild(popover.contentItem, "dismiss")) !== null && cross.width > 0)
        mouseClick(cross)
        tryVerify(() => !bell.visible)
        tryVerify(() => !popover.visible)
        tryVerify(() => !window.showingLosses)
        ShellFixture.setLosses(1)
        tryVerify(() => bell.visible)
        verify(!window.showingLosses)
        verify(!popover.visible)
        ShellFixture.setLosses(0)
    }

    function test_theGearOpensTheSettings() {
        const header = make()
        window.showingSettings = false
        mouseClick(findChild(header, "settings"))
        verify(window.showingSettings)
    }

    function test_theMenuChecksForUpdates() {
        const header = make()
        const button = findChild(header, "menu")
        mouseClick(button)
        tryVerify(() => button.menu.opened)
        const item = button.menu.itemAt(0)
        compare(item.text, "Check for Updates…")
        mouseClick(item)
        // Outside a Flatpak the check's dialog says where updates come from.
        tryVerify(() => KestroveApp.updateCheck.open)
        verify(KestroveApp.updateCheck.text.indexOf("software manager") >= 0)
        KestroveApp.updateCheck.dismiss()
        verify(!KestroveApp.updateCheck.open)
    }
}
