import QtQuick
import QtTest
import Kestrove.Shell
import Kestrove.TestFixtures
import Kestrove.TestSupport
import "../../support/keyboard.js" as Keyboard

TestCase {
    id: suite
    name: "ContentView"
    when: windowShown
    visible: true
    width: 720
    height: 820

    Component {
        id: viewComponent
        ContentView {
            anchors.fill: parent
            session: ShellFixture.session
            seatSession: ShellFixture.seatSession
        }
    }

    function test_aFreshWindowShowsTheRecordPageWithNoSheetOpen() {
        ShellFixture.signInAs("manager")
        const view = createTemporaryObject(viewComponent, suite)
        compare(view.tool, "record")
        verify(!view.showingSettings)
        verify(!view.showingLosses)
        verify(findChild(view, "recordColumn") !== null)
        for (const sheet of ["settingsSheet", "commitmentsSheet", "unplacedSheet", "drilldownSheet"])
            verify(!findChild(view, sheet).visible, sheet)
    }

    // The record page's two reference fields, the desk's and the builder's, say which is which.
    function test_theRecordPagesReferenceFieldsSayWhichIsWhich() {
        ShellFixture.signInAs("manager")
        const view = createTemporaryObject(viewComponent, suite)
        view.forceActiveFocus()
        const names = Keyboard.tabWalk(suite, Accessibility, view, 40)
        verify(names.includes("Deal reference to check in"), JSON.stringify(names))
        verify(names.includes("Deal reference of the car to price"), JSON.stringify(names))
        verify(!names.includes("Deal reference"), JSON.stringify(names))
    }

    function test_aTierThatNoLongerGrantsTheToolGoesBackToRecord_data() {
        return [
            { tag: "manager board, down to recorder", from: "manager", tool: "manager", to: "recorder", shown: "record" },
            { tag: "manager board, down to bridgetop", from: "manager", tool: "manager", to: "bridgetop", shown: "record" },
            { tag: "dashboard, down to bridgetop", from: "manager", tool: "dashboard", to: "bridgetop", shown: "dashboard" },
            { tag: "iPhone page, down to recorder", from: "bridgetop", tool: "iphone", to: "recorder", shown: "iphone" },
        ]
    }

    function test_aTierThatNoLongerGrantsTheToolGoesBackToRecord(data) {
        ShellFixture.signInAs(data.from)
        const view = createTemporaryObject(viewComponent, suite)
        view.tool = data.tool
        ShellFixture.signInAs(data.to)
        compare(view.tool, data.shown)
    }

    // A check-in answering changes the current deal, and with it what the window gives its
    // screens; the page the rep chose on More stays.
    function test_theMorePageKeepsThePageChosenWhenTheDealChanges() {
        ShellFixture.signInAs("manager")
        ShellFixture.setDeal("")
        const view = createTemporaryObject(viewComponent, suite)
        view.tool = "more"
        const more = findChild(view, "page").item
        tryVerify(() => findChild(more, "page_pay") !== null)
        compare(more.page, "day")
        mouseClick(findChild(more, "page_pay"))
        compare(more.page, "pay")
        ShellFixture.setDeal("appt-1")
        compare(view.appointmentID, "appt-1")
        ShellFixture.setDeal("")
        compare(view.appointmentID, undefined)
        compare(more.page, "pay")
    }

    function test_closingTheDrilldownClearsTheControllers() {
        ShellFixture.signInAs("manager")
        const view = createTemporaryObject(viewComponent, suite)
        const sheet = findChild(view, "drilldownSheet")
        ShellFixture.openDrilldown()
        tryVerify(() => sheet.visible)
        // The sheet shows the controller's drill-down, titled by it.
        compare(sheet.title, "Sold this month")
        // Its deals link to the CRM account the window knows.
        const content = findChild(sheet, "drilldownContent").item
        verify(ShellFixture.portalID().length > 0)
        compare(content.portalID, ShellFixture.portalID())
        sheet.dismissed()
        verify(!ShellFixture.drilldownOpen())
        tryVerify(() => !sheet.visible)
    }

    function test_filedVisitsGetACardEachAndEndTheQuietState() {
        ShellFixture.signInAs("recorder")
        ShellFixture.fileVisits(0)
        const view = createTemporaryObject(viewComponent, suite)
        const page = findChild(view, "recordColumn").parent
        verify(page.shows("quietState"))
        verify(!page.shows("filedCards"))
        ShellFixture.fileVisits(2)
        tryVerify(() => page.shows("filedCards"))
        verify(!page.shows("quietState"))
        const cards = findChild(view, "filedCards")
        compare(cards.count, 2)
        // The quiet state gone takes no room: the last filed card ends the column.
        const column = findChild(view, "recordColumn")
        tryVerify(() => cards.itemAt(1).y + cards.itemAt(1).height === column.implicitHeight)
        ShellFixture.fileVisits(0)
    }

    // Filed cards and the car card leave as they came: still there, fading, and then gone.
    function test_cardsFadeOutBeforeTheyGo() {
        ShellFixture.signInAs("recorder")
        ShellFixture.fileVisits(2)
        ShellFixture.setDeal("appt-1")
        const view = createTemporaryObject(viewComponent, suite)
        const filed = findChild(view, "filedCards")
        const car = findChild(view, "carCard")
        tryVerify(() => filed.count === 2 && filed.itemAt(0).item !== null && car.item !== null)
        tryVerify(() => filed.itemAt(0).opacity === 1 && car.opacity === 1)

        ShellFixture.fileVisits(0)
        ShellFixture.setDeal("")
        compare(filed.count, 2)
        verify(filed.itemAt(0).leaving && filed.itemAt(0).item !== null)
        verify(car.leaving && car.item !== null)
        verify(car.item.deal)
        tryCompare(filed, "count", 0)
        tryVerify(() => car.item === null)

        // The car card comes back whole.
        ShellFixture.setDeal("appt-1")
        tryVerify(() => car.item !== null && car.opacity === 1)
        ShellFixture.setDeal("")
    }

    // A sheet whose opener went while it was open gives the window's keys back to the record
    // button while the record page shows, and to nothing of its own on another page.
    function test_eachSheetGivesTheKeysBackToTheRecordButton() {
        ShellFixture.signInAs("manager")
        const view = createTemporaryObject(viewComponent, suite)
        const sheets = ["settingsSheet", "commitmentsSheet", "unplacedSheet", "drilldownSheet"]
        const record = findChild(view, "recordButton")
        verify(record)
        for (const name of sheets)
            compare(findChild(view, name).keysBack(), record, name)
        view.tool = "dashboard"
        tryVerify(() => findChild(view, "recordButton") === null)
        for (const name of sheets)
            compare(findChild(view, name).keysBack(), null, name)
    }

    function test_escapeOnTheCommitmentsSheetCommitsWhatItHolds() {
        ShellFixture.signInAs("recorder")
        const view = createTemporaryObject(viewComponent, suite)
        const sheet = findChild(view, "commitmentsSheet")
        verify(ShellFixture.finishAVisit())
        tryVerify(() => sheet.visible)
        ShellFixture.typePromise("Tint before Saturday")
        sheet.requestActivate()
        // Keys go to the active window.
        tryVerify(() => sheet.active && sheet.activeFocusItem !== null)
        keyClick(Qt.Key_Escape)
        compare(ShellFixture.confirmingID(), undefined)
        tryVerify(() => !sheet.visible)
        compare(ShellFixture.queuedPromise(), "Tint before Saturday")
    }

    function test_aDoubleEscapeCommitsOnlyTheSheetTheRepSaw() {
        ShellFixture.signInAs("recorder")
        const view = createTemporaryObject(viewComponent, suite)
        const sheet = findChild(view, "commitmentsSheet")
        verify(ShellFixture.finishAVisit())
        tryVerify(() => sheet.visible)
        const first = ShellFixture.confirmingID()
        // A second customer's visit ends meanwhile: its sheet waits its turn.
        verify(ShellFixture.finishAVisit())
        compare(ShellFixture.confirmingID(), first)
        ShellFixture.typePromise("Tint before Saturday")
        sheet.requestActivate()
        tryVerify(() => sheet.active && sheet.activeFocusItem !== null)
        keyClick(Qt.Key_Escape)
        keyClick(Qt.Key_Escape)
        compare(ShellFixture.promiseOf(first), "Tint before Saturday")
        // The second Escape was meant for the first sheet: the next one shows, uncommitted.
        verify(ShellFixture.confirmingID() !== undefined)
        const second = ShellFixture.confirmingID()
        verify(String(second) !== String(first))
        ShellFixture.typePromise("Call Friday")
        compare(ShellFixture.promiseOf(second), undefined)
        // Once the rep can have seen it, its own Escape commits it.
        tryVerify(() => findChild(sheet, "confirm") !== null && findChild(sheet, "confirm").enabled)
        keyClick(Qt.Key_Escape)
        compare(ShellFixture.confirmingID(), undefined)
        compare(ShellFixture.promiseOf(second), "Call Friday")
        tryVerify(() => !sheet.visible)
    }
}
