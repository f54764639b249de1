import QtQuick
import QtTest
import Kestrove.Builder
import Kestrove.TestFixtures
import Kestrove.TestSupport
import "../../support/keyboard.js" as Keyboard

TestCase {
    id: suite
    name: "Builder"
    when: windowShown
    visible: true
    width: 760
    height: 900

    Component {
        id: viewComponent
        BuilderView {
            anchors.fill: parent
            session: BuilderFixture.session
        }
    }

    Component {
        id: embeddedComponent
        BuilderView {
            width: parent.width
            session: BuilderFixture.session
            embedded: true
        }
    }

    function init() {
        BuilderFixture.reset()
    }

    // Waits for every look-up to answer.
    function cleanup() {
        tryVerify(() => !BuilderFixture.builderLoading())
    }

    function make(component) {
        const view = createTemporaryObject(component || viewComponent, suite)
        verify(view)
        return view
    }

    function typeReference(view, field, text) {
        findChild(view, field).edit(text)
        compare(view.reference, text)
    }

    function test_compareEmptiesTheFieldAfterEachLoadAndSingleKeepsIt() {
        const view = make()
        BuilderFixture.willFind("101", "AB12CD - Cy Dow")
        typeReference(view, "reference", "ab12cd")
        mouseClick(findChild(view, "load"))
        tryVerify(() => BuilderFixture.builderDealID() !== "")
        tryCompare(view.builder, "loading", false)
        compare(view.reference, "ab12cd")

        findChild(view, "mode").pickAt(1)
        verify(view.comparing)
        compare(findChild(view, "load").text, "Add")
        verify(findChild(view, "comparison").visible)
        verify(!findChild(view, "standaloneDeal").visible) // the loaded deal stays, unseen
        for (const car of [["202", "EF34GH - Di Ray"], ["303", "JK56LM - Bo Lee"]]) {
            BuilderFixture.willFind(car[0], car[1])
            typeReference(view, "reference", car[1].split(" ")[0])
            findChild(view, "reference").accepted()
            tryCompare(view, "reference", "")
        }
        compare(BuilderFixture.comparedIDs().length, 2)
        compare(view.builder.comparison.length, 2)
        compare(BuilderFixture.builderDealID(), "101")
    }

    function test_aCarNotFoundStaysInTheFieldToCorrect() {
        const view = make()
        findChild(view, "mode").pickAt(1)
        typeReference(view, "reference", "zz99zz")
        findChild(view, "reference").accepted()
        tryVerify(() => findChild(view, "comparisonProblem") !== null && findChild(view, "comparisonProblem").visible)
        tryCompare(view.builder, "loading", false)
        compare(view.reference, "zz99zz")
    }

    // A failed add's message stays beside the cars added after it, until the rep lets it go or
    // leaves Compare mode.
    function test_aFailedAddKeepsItsMessageBesideTheCars() {
        const view = make()
        const mode = findChild(view, "mode")
        mode.pickAt(1)
        const add = (text) => {
            typeReference(view, "reference", text)
            findChild(view, "reference").accepted()
            tryCompare(view.builder, "loading", false)
        }
        const message = () => {
            const line = findChild(view, "comparisonProblem")
            return line && line.visible ? findChild(line, "problemText").text : ""
        }
        add("zz99zz")
        tryVerify(() => view.builder.comparisonProblems.length === 1)
        BuilderFixture.willFind("202", "EF34GH - Di Ray")
        add("ef34gh")
        tryVerify(() => BuilderFixture.comparedIDs().length === 1)
        tryVerify(() => message() === "Nothing in HubSpot matches ZZ99ZZ.")

        mouseClick(findChild(findChild(view, "comparisonProblem"), "dismiss"))
        tryVerify(() => message() === "")

        BuilderFixture.reset()
        add("yy88yy")
        tryVerify(() => message() === "Nothing in HubSpot matches YY88YY.")
        mode.pickAt(0)
        mode.pickAt(1)
        tryVerify(() => message() === "")
    }

    // A message let go from the keyboard hands the focus to the message that takes its place, and
    // the last one to the field that adds a car; Tab goes on from there.
    function test_lettingAMessageGoKeepsTheKeyboardsPlace() {
        const view = make()
        findChild(view, "mode").pickAt(1)
        for (const reference of ["zz99zz", "yy88yy", "xx77xx"]) {
            typeReference(view, "reference", reference)
            findChild(view, "reference").accepted()
            tryCompare(view.builder, "loading", false)
        }
        tryVerify(() => view.builder.comparisonProblems.length === 3)
        view.forceActiveFocus()
        const steps = [["Dismiss the message about YY88YY", "Dismiss the message about XX77XX"],
                       ["Dismiss the message about XX77XX", "Deal reference"]]
        for (const [pressed, then] of steps) {
            verify(Keyboard.tabTo(suite, Accessibility, view, pressed), pressed)
            keyClick(Qt.Key_Space)
            tryVerify(() => Accessibility.describe(Accessibility.focusItem(view)).name === then, 5000,
                      "after " + pressed + ": " + Accessibility.describe(Accessibility.focusItem(view)).name)
        }
        compare(view.builder.comparisonProblems.length, 1)
        compare(Keyboard.tabWalk(suite, Accessibility, view, 1), ["Add"])
    }

    function test_aCarCrossedOutWhileTheColumnsRebuildStillGoes() {
        BuilderFixture.compareDeal("101", "AB12CD - Cy Dow", 20000)
        BuilderFixture.compareDeal("202", "EF34GH - Di Ray", 30000)
        const view = make()
        findChild(view, "mode").pickAt(1)
        const first = findChild(view, "column")
        verify(first)
        compare(first.column.id, "101")
        let remade = false
        first.Component.destruction.connect(() => remade = true)
        findChild(first, "remove").clicked()
        compare(findChild(view, "comparison").leaving, ["101"])
        // Another car's answer arrives while the column shrinks: every column is made anew.
        BuilderFixture.compareDeal("303", "JK56LM - Bo Lee", 25000)
        tryVerify(() => remade)
        tryVerify(() => BuilderFixture.comparedIDs().length === 2)
        compare(BuilderFixture.comparedIDs()[0], "202")
        compare(BuilderFixture.comparedIDs()[1], "303")
        // The car can be added again, and is not leaving.
        BuilderFixture.compareDeal("101", "AB12CD - Cy Dow", 20000)
        tryVerify(() => view.builder.comparison.length === 3)
        compare(findChild(view, "comparison").leaving, [])
    }

    function test_onlyBlanksCannotBeLoaded() {
        const view = make()
        typeReference(view, "reference", " \t ")
        verify(!findChild(view, "load").enabled)
        const embedded = make(embeddedComponent)
        typeReference(embedded, "loader", "  ")
        verify(!findChild(embedded, "embeddedLoad").visible)
        typeReference(embedded, "loader", " ab ")
        verify(findChild(embedded, "embeddedLoad").visible)
    }

    function test_theEmptyStateShowsTheLastProblem() {
        const view = make()
        verify(findChild(view, "empty").visible)
        const problem = findChild(view, "problem")
        verify(!problem.visible)
        typeReference(view, "reference", "zz99zz")
        findChild(view, "reference").accepted()
        tryVerify(() => problem.visible)
        compare(problem.text, "Nothing in HubSpot matches ZZ99ZZ.")
    }

    // On the record page, a reference that cannot be loaded says why, the CRM's outage once, and
    // the car still priced under it is plainly not the reference typed.
    function test_theEmbeddedBuilderSaysALoadThatFailed_data() {
        return [
            { tag: "no match", down: false, customer: false, said: "Nothing in HubSpot matches ZZ99ZZ." },
            { tag: "no match over the customer's car", down: false, customer: true,
              said: "Nothing in HubSpot matches ZZ99ZZ." },
            { tag: "the CRM down", down: true, customer: false, said: "Could not reach HubSpot: " },
            { tag: "the CRM down over the customer's car", down: true, customer: true, said: "Could not reach HubSpot: " }
        ]
    }

    function test_theEmbeddedBuilderSaysALoadThatFailed(data) {
        if (data.customer)
            BuilderFixture.seatCustomer("7", "AB12CD - Cy Dow", 20000)
        if (data.down)
            BuilderFixture.crmDown()
        const view = make(embeddedComponent)
        const problem = findChild(view, "embeddedProblem")
        verify(!problem.visible)
        typeReference(view, "loader", "zz99zz")
        mouseClick(findChild(view, "embeddedLoad"))
        tryVerify(() => problem.visible, 10000)
        tryCompare(view.builder, "loading", false)
        verify(problem.text.startsWith(data.said), problem.text)
        compare(problem.text.split("HubSpot").length, 2, problem.text)
        compare(view.reference, "zz99zz")
        compare(findChild(view, "embeddedDeal").visible, data.customer)
        if (data.customer)
            compare(findChild(findChild(view, "embeddedDeal"), "reference").text, "AB12CD")

        // The next car found says nothing more.
        BuilderFixture.willFind("101", "EF34GH - Di Ray")
        typeReference(view, "loader", "ef34gh")
        findChild(view, "loader").accepted()
        tryVerify(() => !problem.visible)
        tryCompare(findChild(findChild(view, "embeddedDeal"), "reference"), "text", "EF34GH")
    }

    // The stand-alone builder says it over a car still on screen too.
    function test_aFailedLoadIsSaidOverTheCarStillPriced() {
        BuilderFixture.loadDeal("1", "AB12CD - Cy Dow", 20000)
        const view = make()
        const problem = findChild(view, "dealProblem")
        verify(!problem.visible)
        typeReference(view, "reference", "zz99zz")
        findChild(view, "reference").accepted()
        tryVerify(() => problem.visible)
        compare(problem.text, "Nothing in HubSpot matches ZZ99ZZ.")
        verify(findChild(view, "standaloneDeal").visible)
        verify(!findChild(view, "empty").visible)
        findChild(view, "mode").pickAt(1)
        verify(!problem.visible)
    }

    function test_theEmbeddedPlaceholderSwitchesWithADeal() {
        const view = make(embeddedComponent)
        const loader = findChild(view, "loader")
        compare(loader.placeholder, "Deal reference, appointment or stock number")
        verify(!findChild(view, "embeddedDeal").visible)
        BuilderFixture.seatCustomer("7", "AB12CD - Cy Dow", 20000)
        compare(loader.placeholder, "Pricing a different car? Reference here")
        verify(findChild(view, "embeddedDeal").visible)
        verify(findChild(view, "totalCard"))
        // Nothing of the stand-alone header shows.
        compare(findChild(view, "standalone"), null)
        compare(findChild(view, "pay"), null)
    }

    function test_aCardClickChoosesAndUnchooses() {
        BuilderFixture.loadDeal("1", "AB12CD - Cy Dow", 20000)
        const view = make()
        const first = findChild(view, "bundle0")
        const second = findChild(view, "bundle1")
        tryVerify(() => second.x > first.x) // laid out side by side
        mouseClick(first)
        compare(BuilderFixture.chosenBundleName(), first.bundle.name)
        verify(first.chosen)
        verify(findChild(view, "clear").visible)
        mouseClick(second)
        compare(BuilderFixture.chosenBundleName(), second.bundle.name)
        verify(!first.chosen)
        verify(second.chosen)
        mouseClick(second)
        compare(BuilderFixture.chosenBundleName(), "")
        verify(!findChild(view, "clear").visible)
    }

    // A screen reader's toggle, which it offers first for a radio button, and its press choose
    // and un-choose a card as a click does.
    function test_aScreenReaderChoosesAndUnchoosesACard_data() {
        return [{ tag: "toggle", action: "Toggle" }, { tag: "press", action: "Press" }]
    }

    function test_aScreenReaderChoosesAndUnchoosesACard(data) {
        BuilderFixture.loadDeal("1", "AB12CD - Cy Dow", 20000)
        const view = make()
        const first = findChild(view, "bundle0")
        const second = findChild(view, "bundle1")
        tryVerify(() => first.width > 0)
        verify(Accessibility.act(first, data.action))
        compare(BuilderFixture.chosenBundleName(), first.bundle.name)
        verify(Accessibility.describe(first).checked)
        verify(Accessibility.act(second, data.action))
        compare(BuilderFixture.chosenBundleName(), second.bundle.name)
        compare([Accessibility.describe(first).checked, Accessibility.describe(second).checked], [false, true])
        verify(Accessibility.act(second, data.action))
        compare(BuilderFixture.chosenBundleName(), "")
        verify(!Accessibility.describe(second).checked)
    }

    function test_aCoveredCategorySaysSoAndItsOptionComesBack() {
        BuilderFixture.loadDeal("1", "AB12CD - Cy Dow", 20000)
        const view = make()
        const tint = findChild(view, "category1") // "Tint"
        compare(tint.title, "Tint")
        findChild(tint, "picker").pick("Tint|Ceramic")
        compare(BuilderFixture.chosenCategories(), ["Tint"])
        verify(findChild(tint, "picker").visible)

        mouseClick(findChild(view, "bundle0")) // a dashcam and tint
        verify(findChild(tint, "inTheBundle").visible)
        verify(!findChild(tint, "picker").visible)
        mouseClick(findChild(view, "clear"))
        verify(!findChild(tint, "inTheBundle").visible)
        compare(findChild(tint, "picker").value, "Tint|Ceramic")

        // "None" takes the category out.
        findChild(tint, "picker").pick(null)
        compare(BuilderFixture.chosenCategories(), [])
    }

    function test_theSliderSnapsToItsFiveStops() {
        BuilderFixture.loadDeal("1", "AB12CD - Cy Dow", 35000)
        const view = make()
        mouseClick(findChild(view, "pay"))
        const popover = findChild(view, "earnings")
        tryVerify(() => popover.opened)
        const slider = findChild(popover.contentItem, "slider")
        const share = findChild(popover.contentItem, "share")
        compare(share.text, "10%")
        const seen = []
        for (let step = 0; step <= 10; ++step) {
            const x = slider.leftPadding + step / 10 * slider.availableWidth
            mouseClick(slider, x, slider.height / 2)
            if (seen.indexOf(share.text) < 0)
                seen.push(share.text)
        }
        compare(seen, ["2.5%", "5%", "7.5%", "10%", "12.5%"])
        fuzzyCompare(view.builder.share, 0.125, 1e-9)
        compare(findChild(popover.contentItem, "pay").text, "$93") // 750 × 0.125
    }

    // A screen reader's increase and decrease move the share a stop, as the arrow keys do, and
    // the pay follows.
    function test_aScreenReaderStepsTheShare() {
        BuilderFixture.loadDeal("1", "AB12CD - Cy Dow", 35000)
        const view = make()
        mouseClick(findChild(view, "pay"))
        const popover = findChild(view, "earnings")
        tryVerify(() => popover.opened)
        const slider = findChild(popover.contentItem, "slider")
        const share = findChild(popover.contentItem, "share")
        verify(Accessibility.act(slider, "Increase"))
        fuzzyCompare(view.builder.share, 0.125, 1e-9)
        compare(share.text, "12.5%")
        compare(findChild(popover.contentItem, "pay").text, "$93") // 750 × 0.125
        verify(Accessibility.act(slider, "Increase")) // already the last stop
        fuzzyCompare(view.builder.share, 0.125, 1e-9)
        verify(Accessibility.act(slider, "Decrease"))
        verify(Accessibility.act(slider, "Decrease"))
        fuzzyCompare(view.builder.share, 0.075, 1e-9)
        compare(share.text, "7.5%")
        fuzzyCompare(slider.value, 0.075, 1e-9)
    }

    function test_aWholeDealShowsItsCarChargesAndTerms() {
        BuilderFixture.loadWholeDeal()
        const view = make()
        const vehicle = findChild(view, "vehicleCard")
        compare(findChild(vehicle, "name").text, "2021 Toyota Hilux SR5")
        compare(findChild(vehicle, "customer").text, "Ana Ruiz")
        compare(findChild(vehicle, "egc").text, "$41,990")
        compare(findChild(vehicle, "chips").children.length - 1, 2) // and its repeater
        const charges = view.builder.vehicle.charges
        compare(charges.length, 4)
        compare(charges[3].label, "On-roads and fees")
        compare(charges[3].amount, "$1,303")
        verify(charges[3].bold)

        const warranty = findChild(findChild(view, "coverCard"), "warranty")
        verify(findChild(warranty, "picker").visible)
        verify(!findChild(warranty, "empty").visible)
        const picker = findChild(warranty, "picker")
        compare(picker.choices[2].label, "5 years — $1,899")
        picker.pick(picker.choices[2].value)
        compare(BuilderFixture.warrantyPrice(), 1899)
        compare(picker.currentIndex, 2)
        const rows = view.builder.total.rows
        compare(rows[2].label, "Warranty — 5 years")
        compare(rows[rows.length - 1].label, "Trade-in")
        compare(rows[rows.length - 1].amount, "−$3,000")
        compare(findChild(findChild(view, "totalCard"), "driveAway").text, "$42,193") // 41,990.50 + 1,303.70 + 1,899 − 3,000
    }

    function test_typingAnAdjustmentChangesTheTotal() {
        BuilderFixture.loadDeal("1", "AB12CD - Cy Dow", 30000)
        const view = make()
        const total = findChild(view, "totalCard")
        const driveAway = findChild(total, "driveAway")
        compare(driveAway.text, "$30,000")
        // The figures the card is made with show whole; a changed one rolls in and springs the card.
        verify(!driveAway.rolling && !total.rolling)
        compare(driveAway.opacity, 1)
        const tradeIn = findChild(findChild(view, "line0"), "amount")
        tradeIn.typeText("5000")
        compare(driveAway.text, "$25,000")
        verify(driveAway.rolling && total.rolling)
        tryVerify(() => !driveAway.rolling && !total.rolling)
        compare(driveAway.opacity, 1)
        verify(findChild(findChild(view, "line0"), "comesOff").visible)
        findChild(findChild(view, "line2"), "amount").typeText("150") // Full tank
        compare(driveAway.text, "$25,150")
        compare(BuilderFixture.worksheetAmount(2), 150)
    }

    // With a deal loaded the keyboard reaches the reference field, the bundles and the pickers,
    // each named; Space on a bundle chooses it, and the share moves with the arrow keys.
    function test_theKeyboardBuildsADeal() {
        BuilderFixture.loadDeal("1", "AB12CD - Cy Dow", 35000)
        const view = make()
        const first = findChild(view, "bundle0")
        tryVerify(() => first.width > 0)
        compare(Accessibility.faults(view), [])
        view.forceActiveFocus()
        const walk = Keyboard.tabWalk(suite, Accessibility, view, 30)
        verify(walk.indexOf(first.bundle.name) >= 0, JSON.stringify(walk))
        verify(walk.indexOf("Tint") >= 0, JSON.stringify(walk))
        verify(Keyboard.tabTo(suite, Accessibility, view, first.bundle.name))
        verify(findChild(first, "focusRing").visible)
        keyClick(Qt.Key_Space)
        compare(BuilderFixture.chosenBundleName(), first.bundle.name)
        verify(Accessibility.describe(first).checked)

        verify(Keyboard.tabTo(suite, Accessibility, view, "What does this deal pay me?"))
        keyClick(Qt.Key_Space)
        const popover = findChild(view, "earnings")
        tryVerify(() => popover.opened)
        const slider = findChild(popover.contentItem, "slider")
        compare(Accessibility.faults(popover.contentItem), [])
        slider.forceActiveFocus(Qt.TabFocusReason)
        verify(findChild(slider, "focusRing").visible)
        keyClick(Qt.Key_Right)
        fuzzyCompare(view.builder.share, 0.125, 1e-9)
    }

    // On a page shorter than the deal, and across three compared cars wider than the page, each
    // control Tab reaches is named and scrolled into view.
    function test_theKeyboardReachesEveryControlInView_data() {
        return [ { tag: "one car", comparing: false }, { tag: "three compared", comparing: true } ]
    }

    function test_theKeyboardReachesEveryControlInView(data) {
        if (data.comparing) {
            BuilderFixture.compareDeal("101", "AB12CD - Cy Dow", 20000)
            BuilderFixture.compareDeal("202", "EF34GH - Di Ray", 30000)
            BuilderFixture.compareDeal("303", "JK56LM - Bo Lee", 25000)
        } else {
            BuilderFixture.loadDeal("1", "AB12CD - Cy Dow", 35000)
        }
        const view = createTemporaryObject(shortComponent, suite)
        if (data.comparing)
            findChild(view, "mode").pickAt(1)
        const page = findChild(view, "standalone")
        tryVerify(() => page.contentHeight > page.height)
        const columns = findChild(view, "columns")
        if (data.comparing)
            tryVerify(() => columns.contentWidth > columns.width)
        view.forceActiveFocus()
        compare(Keyboard.walkFaults(suite, Accessibility, view, 120), [])
        if (data.comparing)
            verify(columns.contentX > 0)
    }

    Component {
        id: shortComponent
        BuilderView {
            width: 560
            height: 360
            session: BuilderFixture.session
        }
    }
}
