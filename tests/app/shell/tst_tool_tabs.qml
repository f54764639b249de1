import QtQuick
import QtTest
import Kestrove.Design
import Kestrove.Shell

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

        mouseClick(phone)
        compare(page.content.tool, "iphone")
        // The chosen tab takes the accent; the one left goes back to the secondary colour.
        tryVerify(() => Qt.colorEqual(phone.tint, Style.accent))
        tryVerify(() => Qt.colorEqual(record.tint, Style.secondary))
        tryVerify(() => chip.visible)
        compare(findChild(strip, "appointmentID").text, "AP-77")
        // The marker slides under the chosen tab.
        const marker = findChild(strip, "marker")
        tryVerify(() => Math.abs(marker.width - phone.width) < 0.5)

        // No id, no chip; an empty one still shows "Car".
        strip.appointmentID = undefined
        verify(!chip.visible)
        strip.appointmentID = ""
        verify(chip.visible)
    }
}
