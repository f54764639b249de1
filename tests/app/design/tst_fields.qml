import QtQuick
import QtQuick.Layouts
import QtTest
import Kestrove.Design

TestCase {
    id: suite
    name: "Fields"
    when: windowShown
    visible: true
    width: 600
    height: 400

    Component { id: fieldComponent; AmountField {} }
    Component { id: spyComponent; SignalSpy {} }

    // A caller whose own number is bound into the field and written back on every edit.
    Component {
        id: boundComponent
        Column {
            property real price: 0
            property alias field: bound
            AmountField {
                id: bound
                amount: parent.price
                onAmountEdited: (value) => parent.price = value
            }
        }
    }

    Component {
        id: worksheetComponent
        ColumnLayout {
            property alias lines: model
            property alias rows: rows
            width: 500
            WorksheetLines { id: model }
            WorksheetRows { id: rows; lines: model; labelWidth: 110 }
        }
    }

    Component {
        id: flowComponent
        FlowRow {
            spacing: 8
            Rectangle { implicitWidth: 150; implicitHeight: 20 }
            Rectangle { implicitWidth: 150; implicitHeight: 30 }
            Rectangle { implicitWidth: 150; implicitHeight: 20 }
        }
    }

    // Two that just fit the default width of 320 side by side, made by a Repeater.
    Component {
        id: repeatedFlowComponent
        FlowRow {
            spacing: 8
            Repeater {
                model: 2
                Rectangle { implicitWidth: 156; implicitHeight: 20 }
            }
        }
    }

    function input(field) { return findChild(field, "input") }

    function test_fieldBoundToZeroShowsThePlaceholder() {
        const field = createTemporaryObject(fieldComponent, suite, { amount: 0 })
        compare(field.text, "")
        const shown = createTemporaryObject(fieldComponent, suite, { amount: 12.5 })
        compare(shown.text, "12.50")
    }

    function test_typingKeepsTheTextWhileTheNumberFollows() {
        const caller = createTemporaryObject(boundComponent, suite)
        const field = caller.field
        input(field).forceActiveFocus()
        verify(field.focused)
        keyClick("1")
        keyClick(Qt.Key_Comma)
        keyClick("2")
        compare(field.text, "1,2")
        compare(caller.price, 12)
        compare(field.amount, 12)

        input(field).focus = false // losing focus rewrites nothing
        verify(!field.focused)
        compare(field.text, "1,2")

        caller.price = 40 // changed elsewhere, the binding still holds
        compare(field.amount, 40)
        compare(field.text, "40")
    }

    function test_changesWhileFocusedLeaveTheText() {
        const caller = createTemporaryObject(boundComponent, suite)
        const field = caller.field
        input(field).forceActiveFocus()
        keyClick("7")
        caller.price = 900
        compare(field.text, "7")
    }

    function test_clearingTheFieldSetsZero() {
        const caller = createTemporaryObject(boundComponent, suite, { price: 350 })
        const field = caller.field
        compare(field.text, "350")
        input(field).forceActiveFocus()
        input(field).selectAll()
        keyClick(Qt.Key_Backspace)
        compare(field.text, "")
        compare(caller.price, 0)
    }

    function test_underlineLightsUpWithFocus() {
        const field = createTemporaryObject(fieldComponent, suite)
        const underline = findChild(field, "underline")
        compare(underline.color, Style.quaternary)
        input(field).forceActiveFocus()
        tryCompare(underline, "height", 1.5)
        tryCompare(underline, "color", Style.accent)
    }

    function test_worksheetRowsEditAmountsInPlace() {
        const sheet = createTemporaryObject(worksheetComponent, suite)
        sheet.lines.append("Tint", 0, false)
        sheet.lines.append("Deposit", 500, true)
        compare(sheet.rows.count, 2)
        const first = sheet.rows.itemAt(0)
        compare(findChild(first, "readable").text, "")
        compare(findChild(sheet.rows.itemAt(1), "readable").text, "$500 deposit")

        const field = findChild(first, "input")
        field.forceActiveFocus()
        keyClick("9")
        keyClick("9")
        keyClick("0")
        compare(findChild(sheet.rows.itemAt(0), "readable").text, "$990 tint")
        compare(field.text, "990")
    }

    function test_worksheetLabelLongerThanItsColumnWraps() {
        const sheet = createTemporaryObject(worksheetComponent, suite)
        sheet.lines.append("Extended warranty, five years", 2490, false)
        const label = findChild(sheet.rows.itemAt(0), "label")
        compare(label.width, 110)
        verify(label.lineCount > 1)
        verify(!label.truncated)
    }

    function test_flowRowWrapsItsChildren() {
        const row = createTemporaryObject(flowComponent, suite)
        // No width given: the default 320 holds two.
        tryCompare(row, "implicitWidth", 308)
        compare(row.implicitHeight, 30 + 8 + 20) // rows as tall as their tallest child
        const third = row.children[2]
        compare(third.x, 0)
        compare(third.y, 38)
        compare(row.children[1].x, 158)

        row.width = 470 // three fit now
        tryCompare(third, "y", 0)
        compare(third.x, 316)
        compare(row.implicitHeight, 30)
    }

    function test_flowRowLaysOutWhatARepeaterMakesButNotTheRepeater() {
        const row = createTemporaryObject(repeatedFlowComponent, suite)
        tryCompare(row, "implicitWidth", 320)
        compare(row.implicitHeight, 20)
    }

    function test_flowRowSkipsHiddenChildren() {
        const row = createTemporaryObject(flowComponent, suite)
        row.children[0].visible = false
        tryCompare(row.children[2], "x", 158)
        compare(row.children[2].y, 0)
    }
}
