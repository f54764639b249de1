import QtQuick
import QtTest
import Kestrove.Design
import Kestrove.Desk
import Kestrove.TestFixtures
import Kestrove.TestSupport
import "../../support/keyboard.js" as Keyboard

TestCase {
    id: suite
    name: "CommitmentsSheet"
    when: windowShown
    visible: true
    width: 480
    height: 560

    readonly property string nothingChosen:
        "Nothing chosen. This will file as a follow-up — it will never be recorded as a sale unless you say so."

    Component {
        id: sheetComponent
        CommitmentsSheet {
            anchors.fill: parent
        }
    }

    function cleanup() {
        ResultsFixture.release()
    }

    // A visit ends with `build` on the car, and its sheet opens.
    function opened(build) {
        const session = ResultsFixture.make(false)
        const id = ResultsFixture.endVisit("", build === undefined ? [] : build)
        const sheet = createTemporaryObject(sheetComponent, suite, { session: session })
        verify(sheet)
        return { sheet: sheet, id: id, session: session }
    }

    function test_aClickChoosesAnOutcomeAndASecondClickUnchoosesIt() {
        const s = opened()
        const line = findChild(s.sheet, "filingText")
        compare(line.text, nothingChosen)
        verify(!findChild(s.sheet, "filingMark").visible)

        mouseClick(findChild(s.sheet, "tile-deciding"))
        compare(line.text, "Filing as still deciding.")
        verify(Qt.colorEqual(findChild(s.sheet, "filingMark").color, Style.warning))
        compare(ResultsFixture.confirming().outcome, "deciding")

        mouseClick(findChild(s.sheet, "tile-deciding"))
        compare(line.text, nothingChosen)
        compare(ResultsFixture.confirming().outcome, undefined)

        mouseClick(findChild(s.sheet, "tile-sold"))
        mouseClick(findChild(s.sheet, "tile-noDeal"))
        compare(line.text, "Filing as no deal.")
        verify(Qt.colorEqual(findChild(s.sheet, "filingMark").color, Style.recording))
    }

    // The keys choose while the sheet or one of its buttons has the focus: each outcome in turn,
    // then Return confirms the last one chosen.
    // Each step is a key and the outcome chosen after it.
    function test_theKeysChooseTheOutcome_data() {
        return [
            { tag: "1, 2 and 3 choose their tile, the same again clears it",
              steps: [[Qt.Key_2, "deciding"], [Qt.Key_2, undefined], [Qt.Key_3, "noDeal"], [Qt.Key_1, "sold"]] },
            { tag: "→ from nothing takes the first, moves along and stops at the last",
              steps: [[Qt.Key_Right, "sold"], [Qt.Key_Right, "deciding"], [Qt.Key_Right, "noDeal"], [Qt.Key_Right, "noDeal"]] },
            { tag: "← moves back, and from the first clears",
              steps: [[Qt.Key_3, "noDeal"], [Qt.Key_Left, "deciding"], [Qt.Key_Left, "sold"], [Qt.Key_Left, undefined]] },
        ]
    }

    function test_theKeysChooseTheOutcome(data) {
        const s = opened()
        verify(s.sheet.activeFocus)
        for (const [key, outcome] of data.steps) {
            keyClick(key)
            compare(ResultsFixture.confirming().outcome, outcome)
        }
        const last = data.steps[data.steps.length - 1][1]
        keyClick(Qt.Key_Return)
        compare(ResultsFixture.queued(s.id).outcome, last)
        compare(ResultsFixture.confirming(), undefined)
    }

    function test_theKeysStillChooseFromAButtonButNotInATextField() {
        const s = opened()
        // On "Nothing to add" (reached with Tab): the keys choose, Space presses the button.
        const nothing = findChild(s.sheet, "nothingToAdd")
        nothing.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_2)
        compare(ResultsFixture.confirming().outcome, "deciding")

        // In the promise and in an amount, the digits are typed and the arrows move the cursor, even
        // at the end of the text.
        const promise = findChild(s.sheet, "promise")
        mouseClick(promise)
        tryVerify(() => promise.focused)
        keyClick(Qt.Key_3)
        keyClick(Qt.Key_Right)
        keyClick(Qt.Key_Left)
        keyClick(Qt.Key_Left)
        compare(ResultsFixture.confirming().promise, "3")
        const amount = findChild(findChild(s.sheet, "numbers"), "input")
        amount.forceActiveFocus()
        keyClick(Qt.Key_1)
        keyClick(Qt.Key_Right)
        keyClick(Qt.Key_Right)
        compare(ResultsFixture.confirming().outcome, "deciding")

        nothing.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_1)
        keyClick(Qt.Key_Space)
        compare(ResultsFixture.queued(s.id).outcome, "sold")
    }

    function test_thePlaceholderGoesWithOneSpace() {
        const s = opened()
        const promise = findChild(s.sheet, "promise")
        const placeholder = findChild(promise, "placeholder")
        verify(placeholder.visible)
        mouseClick(promise)
        tryVerify(() => promise.focused)
        keyClick(Qt.Key_Space)
        verify(!placeholder.visible)
        compare(ResultsFixture.confirming().promise, " ")
    }

    // Tab reaches every field of the sheet, each named by its label and scrolled into view, the
    // numbers below the fold too; the buttons under the list stay where they are.
    function test_theKeyboardReachesEveryFieldInView() {
        const s = opened([ { label: "Tint", amount: 450 } ])
        const flick = findChild(s.sheet, "scroller").contentItem
        s.sheet.forceActiveFocus()
        compare(Keyboard.walkFaults(suite, Accessibility, s.sheet), [])
        // The walk came round to the first field.
        compare(Accessibility.describe(Accessibility.focusItem(s.sheet)).name, "Sales promise")
        compare(Keyboard.tabWalk(suite, Accessibility, s.sheet, 6),
                ["Trade-in", "Discount", "Full tank", "Additional", "Nothing to add", "Confirm"])
        const additional = Keyboard.tabTo(suite, Accessibility, s.sheet, "Additional")
        verify(additional)
        verify(flick.contentY > 0)
        verify(Keyboard.inView(additional))
        verify(Keyboard.tabTo(suite, Accessibility, s.sheet, "Sales promise"))
        verify(Keyboard.inView(Accessibility.focusItem(s.sheet)))
    }

    function test_onTheCarShowsOnlyWithBuildLines_data() {
        return [ { tag: "no build", build: [], shows: false },
                 { tag: "built", build: [ { label: "Tint", amount: 450 } ], shows: true } ]
    }

    function test_onTheCarShowsOnlyWithBuildLines(data) {
        const s = opened(data.build)
        compare(findChild(s.sheet, "onTheCar").visible, data.shows)
        verify(findChild(s.sheet, "numbers").visible)
    }

    function test_returnConfirmsWhatTheSheetShows() {
        const s = opened([ { label: "Tint", amount: 450 } ])
        mouseClick(findChild(s.sheet, "tile-sold"))
        s.sheet.forceActiveFocus()
        keyClick(Qt.Key_Return)
        const stored = ResultsFixture.queued(s.id)
        compare(stored.outcome, "sold")
        compare(stored.lines, 1)
        compare(stored.promise, undefined)
        compare(ResultsFixture.confirming(), undefined)
    }

    function test_aDoublePressCommitsOnceAndTheNextVisitWaitsToBeSeen() {
        const s = opened()
        const second = ResultsFixture.endVisit("Call Friday", [])
        mouseClick(findChild(s.sheet, "tile-sold"))
        const confirm = findChild(s.sheet, "confirm")
        mouseClick(confirm)
        mouseClick(confirm)
        compare(ResultsFixture.queued(s.id).outcome, "sold")
        // The next visit's sheet shows, its buttons off a moment, nothing of it stored.
        compare(findChild(s.sheet, "promise").text, "Call Friday")
        verify(!confirm.enabled)
        compare(ResultsFixture.queued(second).promise, undefined)
        tryVerify(() => confirm.enabled)
        mouseClick(confirm)
        compare(ResultsFixture.queued(second).promise, "Call Friday")
        compare(ResultsFixture.confirming(), undefined)
    }
}
