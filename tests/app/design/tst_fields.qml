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

    // A caller whose own texts are bound into both field looks and written back on every edit.
    Component {
        id: textFieldsComponent
        Column {
            property string reference: "LFC"
            property string promise: ""
            property string query: ""
            property alias underlined: underlined
            property alias promiseField: promiseField
            property alias box: box
            property alias symbol: symbol
            property alias clear: clear
            width: 300
            UnderlinedField {
                id: underlined
                width: 300
                placeholder: "e.g. LFCYDJ"
                text: parent.reference
                onEdited: (text) => parent.reference = text
            }
            UnderlinedField {
                id: promiseField
                width: 300
                maxLines: 3
                placeholder: "Full tank, tint before pickup…"
                text: parent.promise
                onEdited: (text) => parent.promise = text
            }
            FieldBox {
                id: box
                width: 300
                placeholder: "Type your name"
                text: parent.query
                onEdited: (text) => parent.query = text
                leading: Icon { id: symbol; name: "magnifyingglass"; size: 12; color: Style.tertiary }
                trailing: PlainButton { id: clear; symbol: "xmark-circle"; onClicked: box.parent.query = "" }
            }
        }
    }
    Component { id: loneFieldComponent; FieldBox { width: 200 } }
    // A caller that takes only what the user commits, with another field to move to and a plain
    // entry to fill the clipboard from.
    Component {
        id: committingComponent
        Column {
            property string key: ""
            property var commits: []
            property alias field: keyField
            property alias other: otherField
            property alias source: source
            FieldBox {
                id: keyField
                width: 200
                masked: true
                text: parent.key
                onCommitted: (text) => { parent.key = text; parent.commits = parent.commits.concat([text]) }
            }
            FieldBox { id: otherField; width: 200 }
            TextInput { id: source; width: 200 }
        }
    }
    // A caller that stores what is typed upper-cased.
    Component {
        id: upperCasingComponent
        Column {
            property string reference: ""
            property alias underlined: underlined
            property alias box: box
            UnderlinedField {
                id: underlined
                width: 200
                text: parent.reference
                onEdited: (text) => parent.reference = text.toUpperCase()
            }
            FieldBox {
                id: box
                width: 200
                text: parent.reference
                onEdited: (text) => parent.reference = text.toUpperCase()
            }
        }
    }

    // Each field look in a holder that can be hidden, with the caller's text bound in.
    Component {
        id: hiddenFieldsComponent
        Column {
            property string reference: ""
            property string promise: ""
            property string query: ""
            property real price: 0
            property alias underlined: underlined
            property alias promiseField: promiseField
            property alias box: box
            property alias amount: amount
            Item {
                width: 300; height: 40
                UnderlinedField { id: underlined; width: 300; text: reference; onEdited: (text) => reference = text }
            }
            Item {
                width: 300; height: 60
                UnderlinedField {
                    id: promiseField; width: 300; maxLines: 3; text: promise; onEdited: (text) => promise = text
                }
            }
            Item {
                width: 300; height: 40
                FieldBox { id: box; width: 300; text: query; onEdited: (text) => query = text }
            }
            Item {
                width: 300; height: 30
                AmountField { id: amount; amount: price; onAmountEdited: (value) => price = value }
            }
        }
    }

    function input(field) { return findChild(field, "input") }

    function test_textFieldsBindTheirText_data() {
        return [{ tag: "underlined", field: "underlined", value: "reference" },
                { tag: "box", field: "box", value: "query" },
                { tag: "multi-line", field: "promiseField", value: "promise" }]
    }

    function test_textFieldsBindTheirText(data) {
        const page = createTemporaryObject(textFieldsComponent, suite)
        const field = page[data.field]
        page[data.value] = "LFC"
        compare(input(field).text, "LFC")
        compare(findChild(field, "placeholder").visible, false)
        field.forceActiveFocus()
        verify(field.focused)
        input(field).cursorPosition = 3
        keyClick("Y")
        compare(page[data.value], "LFCY")
        keyClick(Qt.Key_Backspace)
        keyClick(Qt.Key_Backspace)
        compare(page[data.value], "LF")

        page[data.value] = "" // cleared by the caller while focused: the field shows it at once
        compare(input(field).text, "")
        verify(findChild(field, "placeholder").visible)
        keyClick(Qt.Key_Space) // one space hides the placeholder
        compare(page[data.value], " ")
        verify(!findChild(field, "placeholder").visible)
        compare(findChild(field, "placeholder").textFormat, Text.PlainText)
    }

    function test_aHiddenFieldTakesNoKeys_data() {
        return [{ tag: "underlined", field: "underlined", value: "reference", typed: "ab", kept: "ab", after: "abc" },
                { tag: "multi-line", field: "promiseField", value: "promise", typed: "ab", kept: "ab", after: "abc" },
                { tag: "box", field: "box", value: "query", typed: "ab", kept: "ab", after: "abc" },
                { tag: "amount", field: "amount", value: "price", typed: "12", kept: 12, after: 123 }]
    }

    // A field put out of sight while it has the keyboard (its section hidden, say) lets every key
    // pass; shown again with the keyboard still its own, it takes them again.
    function test_aHiddenFieldTakesNoKeys(data) {
        const page = createTemporaryObject(hiddenFieldsComponent, suite)
        const field = page[data.field]
        input(field).forceActiveFocus()
        tryVerify(() => input(field).activeFocus)
        for (const c of data.typed)
            keyClick(c)
        compare(page[data.value], data.kept)

        field.parent.visible = false
        verify(!input(field).activeFocus)
        for (const c of "99")
            keyClick(c)
        compare(page[data.value], data.kept)
        compare(input(field).text, data.typed)

        field.parent.visible = true
        verify(input(field).activeFocus)
        keyClick(data.tag === "amount" ? "3" : "c")
        compare(page[data.value], data.after)
    }

    function test_aFieldWithoutACallerKeepsWhatIsTyped() {
        const field = createTemporaryObject(loneFieldComponent, suite, { text: "<b>Jo</b>" })
        compare(input(field).text, "<b>Jo</b>")
        field.forceActiveFocus()
        input(field).selectAll()
        keyClick("x")
        compare(field.text, "x")
    }

    function test_aCallerThatChangesTheTextIsShown_data() {
        return [{ tag: "underlined", field: "underlined" }, { tag: "box", field: "box" }]
    }

    function test_aCallerThatChangesTheTextIsShown(data) {
        const page = createTemporaryObject(upperCasingComponent, suite)
        const field = page[data.field]
        field.forceActiveFocus()
        keyClick("a")
        keyClick("b")
        compare(page.reference, "AB")
        compare(input(field).text, "AB")
        page.reference = "" // still bound to the caller
        compare(input(field).text, "")
    }

    function test_returnInAOneLineFieldIsAccepted() {
        const field = createTemporaryObject(loneFieldComponent, suite)
        const spy = createTemporaryObject(spyComponent, suite, { target: field, signalName: "accepted" })
        field.forceActiveFocus()
        keyClick("a")
        keyClick(Qt.Key_Return)
        compare(spy.count, 1)
        compare(field.text, "a")
    }

    function test_aFieldCommitsOnReturnOnLeavingAndOnAPasteButNotPerKeystroke() {
        const form = createTemporaryObject(committingComponent, suite)
        form.field.forceActiveFocus()
        for (const c of "pat-1")
            keyClick(c)
        compare(form.commits, [])
        compare(input(form.field).text, "pat-1")
        keyClick(Qt.Key_Return)
        compare(form.commits, ["pat-1"])
        compare(form.key, "pat-1")

        // Typed over, one key at a time, then left.
        input(form.field).selectAll()
        for (const c of "pat-2")
            keyClick(c)
        compare(form.commits, ["pat-1"])
        form.other.forceActiveFocus()
        compare(form.commits, ["pat-1", "pat-2"])

        // Pasted over: taken at once, while the field still has the focus.
        form.source.text = "pat-3"
        form.source.selectAll()
        form.source.copy()
        form.field.forceActiveFocus()
        input(form.field).selectAll()
        keySequence(StandardKey.Paste)
        compare(form.commits, ["pat-1", "pat-2", "pat-3"])
        compare(form.key, "pat-3")

        // Emptied and left.
        input(form.field).selectAll()
        keyClick(Qt.Key_Backspace)
        form.other.forceActiveFocus()
        compare(form.key, "")
    }

    function test_multiLineFieldGrowsToItsLimitThenScrolls() {
        const page = createTemporaryObject(textFieldsComponent, suite)
        const field = page.promiseField
        const padding = 2 * field.verticalPadding
        const one = field.height - padding
        page.promise = "one\ntwo"
        fuzzyCompare(field.height - padding, 2 * one, 1)
        page.promise = "one\ntwo\nthree"
        const three = field.height
        fuzzyCompare(three - padding, 3 * one, 1)
        page.promise = "one\ntwo\nthree\nfour\nfive"
        compare(field.height, three)
        field.forceActiveFocus()
        input(field).cursorPosition = page.promise.length
        keyClick("!")
        compare(page.promise, "one\ntwo\nthree\nfour\nfive!")
    }

    function test_underlinedFieldLightsUpWithFocus() {
        const page = createTemporaryObject(textFieldsComponent, suite)
        const underline = findChild(page.underlined, "underline")
        compare(underline.height, 1)
        compare(underline.y + underline.height, page.underlined.height)
        mouseClick(page.underlined, 150, 4) // the padding above the text takes the click too
        verify(page.underlined.focused)
        tryCompare(underline, "height", 1.5)
        tryCompare(underline, "color", Style.accent)
    }

    function test_fieldBoxHoldsItsItemsBesideTheText() {
        const page = createTemporaryObject(textFieldsComponent, suite)
        const box = page.box
        const text = input(box).mapToItem(box, 0, 0)
        verify(page.symbol.mapToItem(box, 0, 0).x < text.x)
        verify(page.clear.mapToItem(box, 0, 0).x >= text.x + input(box).width)
        box.forceActiveFocus()
        keyClick("J")
        keyClick("o")
        compare(page.query, "Jo")
        mouseClick(page.clear)
        compare(page.query, "")
        compare(input(box).text, "")
        verify(box.focused)
    }

    // Every boxed field shows its focus by its fill, as the check-in field does: the fill grows
    // half as strong again, and a field without a fill of its own takes one.
    function test_aFocusedFieldBoxDrawsItsFocusedFill_data() {
        return [
            { tag: "plain", properties: {}, resting: 0.3, focused: 0.45 },
            { tag: "reference row", properties: { fillOpacity: 0.25 }, resting: 0.25, focused: 0.375 },
            { tag: "form", properties: { fill: Style.primary, fillOpacity: 0.05 }, resting: 0.05, focused: 0.075 },
            { tag: "in a chip", properties: { fillOpacity: 0 }, resting: 0, focused: 0.15 },
            { tag: "its own", properties: { fillOpacity: 0.3, focusedFillOpacity: 0.6 }, resting: 0.3, focused: 0.6 }
        ]
    }

    function test_aFocusedFieldBoxDrawsItsFocusedFill(data) {
        const page = createTemporaryObject(committingComponent, suite)
        for (const name in data.properties)
            page.field[name] = data.properties[name]
        const box = findChild(page.field, "box")
        fuzzyCompare(box.opacity, data.resting, 0.0001)
        mouseClick(page.field)
        verify(page.field.focused)
        fuzzyCompare(box.opacity, data.focused, 0.0001)
        keyClick(Qt.Key_Tab)
        verify(page.other.focused)
        fuzzyCompare(box.opacity, data.resting, 0.0001)
        fuzzyCompare(findChild(page.other, "box").opacity, 0.45, 0.0001)
    }

    function test_maskedFieldHidesItsCharacters() {
        const field = createTemporaryObject(loneFieldComponent, suite, { masked: true, text: "pat-123" })
        compare(input(field).echoMode, TextInput.Password)
        compare(input(field).text, "pat-123")
    }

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
