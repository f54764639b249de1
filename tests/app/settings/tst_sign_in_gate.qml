import QtQuick
import QtTest
import Kestrove.Settings
import Kestrove.TestFixtures
import Kestrove.TestSupport
import "../../support/keyboard.js" as Keyboard

TestCase {
    id: suite
    name: "SignInGate"
    when: windowShown
    visible: true
    width: 600
    height: 700

    Component {
        id: gateComponent
        SignInGate {
            anchors.fill: parent
            content: Component { Item { objectName: "wrapped" } }
        }
    }

    // Every answer the sessions asked for has come back before the next test, and before the end.
    function cleanup() {
        tryVerify(() => GateFixture.networkIdle())
    }

    function makeGate(session, indicator, wayOut) {
        return createTemporaryObject(gateComponent, suite, {
            seatSession: session,
            indicatorDelay: indicator === undefined ? 60000 : indicator,
            wayOutDelay: wayOut === undefined ? 60000 : wayOut
        })
    }

    function blankOnly(gate) {
        verify(findChild(gate, "blankPage").visible)
        compare(findChild(gate, "card").item, null)
        compare(findChild(gate, "content").item, null)
        compare(findChild(gate, "wrapped"), null)
        verify(!findChild(gate, "stalled").visible)
    }

    function test_unsettledStatesShowTheBlankPageAndBuildNoContent_data() {
        return [ { tag: "unknown", make: () => GateFixture.fresh() },
                 { tag: "checking", make: () => GateFixture.checking() } ]
    }

    function test_unsettledStatesShowTheBlankPageAndBuildNoContent(data) {
        const gate = makeGate(data.make())
        blankOnly(gate)
        compare(gate.model.view, "blank")
    }

    function test_signedOutShowsTheCard() {
        const gate = makeGate(GateFixture.needsKey())
        tryVerify(() => findChild(gate, "card").item !== null)
        compare(findChild(gate, "wrapped"), null)
        verify(!findChild(gate, "blankPage").visible)
        verify(findChild(gate, "googleButton").visible)
        verify(!findChild(gate, "problemLine").visible)
    }

    function test_signedInShowsTheContentOnly() {
        const gate = makeGate(GateFixture.allowed())
        tryVerify(() => findChild(gate, "wrapped") !== null)
        compare(findChild(gate, "card").item, null)
        verify(!findChild(gate, "blankPage").visible)
    }

    function test_aLongUnsettledPageShowsTheIndicatorFirst() {
        const gate = makeGate(GateFixture.checking(), 50)
        tryVerify(() => findChild(gate, "stalled").visible)
        verify(findChild(gate, "indicator").visible)
        verify(!findChild(gate, "unreachableText").visible)
        verify(!findChild(gate, "tryAgain").visible)
    }

    // The way out's buttons take a click and a screen reader's press alike.
    function wayOut_data() {
        return [{ tag: "click", press: false }, { tag: "screen reader's press", press: true }]
    }

    function activate(button, data) {
        if (data.press)
            verify(Accessibility.act(button, "Press"))
        else
            mouseClick(button)
    }

    function test_thenTheWayOutAndTryAgainAsksTheBackendAgain_data() {
        return wayOut_data()
    }

    function test_thenTheWayOutAndTryAgainAsksTheBackendAgain(data) {
        const before = GateFixture.seatLookups()
        const session = GateFixture.checking()
        const gate = makeGate(session, 20, 80)
        tryVerify(() => findChild(gate, "tryAgain").visible)
        verify(findChild(gate, "indicator").visible)
        compare(findChild(gate, "unreachableText").text, "Couldn't reach us. Try again when you're online.")
        verify(findChild(gate, "signOut").visible)
        tryVerify(() => GateFixture.seatLookups() === before + 1) // the start's own question
        activate(findChild(gate, "tryAgain"), data)
        tryVerify(() => GateFixture.seatLookups() === before + 2)
    }

    function test_signOutFromTheWayOutShowsTheCard_data() {
        return wayOut_data()
    }

    function test_signOutFromTheWayOutShowsTheCard(data) {
        const session = GateFixture.checking()
        const gate = makeGate(session, 10, 20)
        tryVerify(() => findChild(gate, "signOut").visible)
        activate(findChild(gate, "signOut"), data)
        tryVerify(() => findChild(gate, "card").item !== null)
        verify(!findChild(gate, "stalled").visible)
    }

    function signInCard() {
        const gate = makeGate(GateFixture.needsKey())
        tryVerify(() => findChild(gate, "card").item !== null)
        return gate
    }

    function test_continueWithGoogleWaitsForTheBrowserAndCanBeCancelled() {
        GateFixture.browser(true)
        const before = GateFixture.opened().length
        const gate = signInCard()
        const label = findChild(gate, "googleLabel")
        compare(label.text, "Continue with Google")
        verify(!findChild(gate, "cancelGoogle").visible)

        mouseClick(findChild(gate, "googleButton"))
        compare(GateFixture.opened().length, before + 1)
        verify(GateFixture.opened()[before].indexOf("/auth/v1/authorize?") > 0)
        verify(gate.google.working)
        compare(label.text, "Waiting for Google…")
        compare(findChild(gate, "googleFace").color.a, 0.5)
        verify(!findChild(gate, "googleButton").enabled)
        // A second press while waiting opens nothing.
        mouseClick(findChild(gate, "googleButton"))
        compare(GateFixture.opened().length, before + 1)

        const cancel = findChild(gate, "cancelGoogle")
        verify(cancel.visible)
        mouseClick(cancel)
        verify(!gate.google.working)
        compare(label.text, "Continue with Google")
        verify(!findChild(gate, "problemLine").visible)
        verify(!cancel.visible)
    }

    function test_aBrowserThatWillNotOpenShowsTheProblemUnderTheButton() {
        GateFixture.browser(false)
        const gate = signInCard()
        mouseClick(findChild(gate, "googleButton"))
        const problem = findChild(gate, "problemLine")
        tryVerify(() => problem.visible)
        compare(problem.text, "Google sign-in didn't complete: no web browser could be opened.")
        compare(findChild(gate, "googleLabel").text, "Continue with Google")
        verify(findChild(gate, "googleButton").enabled)
    }

    function test_aBuildWithoutABackendSaysSoAtOnceAndCannotStart() {
        GateFixture.browser(true)
        const before = GateFixture.opened().length
        const gate = makeGate(GateFixture.withoutBackend())
        tryVerify(() => findChild(gate, "card").item !== null)
        const problem = findChild(gate, "problemLine")
        verify(problem.visible)
        compare(problem.text, "This build has no backend to sign in with.")
        verify(!findChild(gate, "googleButton").enabled)
        compare(findChild(gate, "googleFace").color.a, 0.5)
        mouseClick(findChild(gate, "googleButton"))
        compare(GateFixture.opened().length, before)
        verify(!gate.google.working)
    }

    // Tab reaches "Continue with Google", Space presses it, and its Cancel is the next stop.
    function test_theKeyboardSignsInAndCancels() {
        GateFixture.browser(true)
        const before = GateFixture.opened().length
        const gate = signInCard()
        compare(Accessibility.faults(gate), [])
        gate.forceActiveFocus()
        compare(Keyboard.tabWalk(suite, Accessibility, gate, 2), ["Continue with Google", "Continue with Google"])
        const button = findChild(gate, "googleButton")
        compare(Accessibility.describe(button).role, Accessible.Button)
        verify(findChild(button, "focusRing").visible)
        keyClick(Qt.Key_Space)
        compare(GateFixture.opened().length, before + 1)
        verify(gate.google.working)
        verify(!button.enabled)
        compare(Keyboard.tabWalk(suite, Accessibility, gate, 1), ["Cancel"])
        keyClick(Qt.Key_Space)
        verify(!gate.google.working)
        compare(Accessibility.faults(gate), [])
    }
}
