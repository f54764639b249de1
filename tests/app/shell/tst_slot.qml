import QtQuick
import QtTest
import Kestrove.Shell

TestCase {
    id: suite
    name: "Slot"
    when: windowShown
    visible: true
    width: 400
    height: 300

    Component {
        id: columnComponent
        Column {
            property alias slot: slot
            property alias after: after
            Slot {
                id: slot
                type: "Kestrove.Shell/ToolPage"
                width: 200
            }
            Rectangle {
                id: after
                width: 10
                height: 10
            }
        }
    }

    Component {
        id: slotComponent
        Slot {
            property string tool: "first"
            active: false
            type: "Kestrove.Shell/ToolPage"
            properties: ({ tool: tool })
        }
    }

    Component {
        id: pageComponent
        Slot {
            property string tool: "more"
            type: "Kestrove.Shell/ToolPage"
            properties: ({ tool: tool, page: "day" })
        }
    }

    // A screen's own change of a property stays when another property changes; a change of that
    // property itself still reaches the screen.
    function test_aRecomputeGivesOnlyTheValuesThatChanged() {
        const slot = createTemporaryObject(pageComponent, suite)
        tryVerify(() => slot.item !== null)
        compare(slot.item.page, "day")
        slot.item.page = "pay"
        slot.tool = "other"
        compare(slot.item.tool, "other")
        compare(slot.item.page, "pay")
        slot.properties = { tool: "other", page: "week" }
        compare(slot.item.page, "week")
    }

    // The record page's cards come and go this way: made inactive, given new properties, then
    // turned active.
    function test_aScreenMadeLaterGetsThePropertiesOfThatMoment() {
        const slot = createTemporaryObject(slotComponent, suite)
        slot.tool = "second"
        compare(slot.item, null)
        slot.active = true
        tryVerify(() => slot.item !== null)
        compare(slot.item.tool, "second")
        slot.tool = "third"
        compare(slot.item.tool, "third")
    }

    function test_aSlotTurnedOffTakesNoRoom() {
        const column = createTemporaryObject(columnComponent, suite)
        tryVerify(() => column.slot.item !== null)
        column.slot.item.implicitHeight = 80
        tryCompare(column.after, "y", 80)
        column.slot.active = false
        tryCompare(column.after, "y", 0)
    }
}
