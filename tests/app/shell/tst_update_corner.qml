import QtQuick
import QtTest
import Kestrove.Design
import Kestrove.Shell

TestCase {
    id: suite
    name: "UpdateCorner"
    when: windowShown
    visible: true
    width: 720
    height: 600

    Component {
        id: quietComponent
        QuietUpdates { }
    }

    Component {
        id: cornerComponent
        UpdateCorner {
            property int installs: 0
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            install: () => installs += 1
        }
    }

    Component {
        id: phoneComponent
        ComingToPhone {
            width: 720
            height: 600
        }
    }

    function make() {
        const quiet = createTemporaryObject(quietComponent, suite)
        const corner = createTemporaryObject(cornerComponent, suite, { updates: quiet })
        return { quiet: quiet, corner: corner, card: findChild(corner, "updateCard") }
    }

    function settled(card) {
        tryVerify(() => card.opacity === 1 && card.y === 16, 5000, "the card settles in place")
    }

    function test_theCardShowsWhileAVersionWaits() {
        const t = make()
        verify(!t.card.visible)
        compare(t.corner.implicitWidth, 0, "it takes no room")
        compare(t.corner.implicitHeight, 0)

        t.quiet.waiting = "2.4"
        verify(t.card.visible)
        compare(findChild(t.corner, "title").text, "Kestrove 2.4 is ready")
        compare(findChild(t.corner, "subtitle").text, "Installs when you next quit")
        verify(t.corner.implicitWidth > 0)
        settled(t.card)

        t.quiet.waiting = "2.5"
        compare(findChild(t.corner, "title").text, "Kestrove 2.5 is ready", "a newer version replaces the text")

        t.quiet.waiting = ""
        verify(!t.card.visible)
        compare(t.corner.implicitWidth, 0)
    }

    function test_theFirstEntranceRisesAndLaterOnesShowInPlace() {
        const t = make()
        t.quiet.waiting = "update"
        verify(t.card.opacity < 0.5, "it starts faded")
        verify(t.card.y > 16 + 6, "and lowered")
        settled(t.card)

        mouseClick(findChild(t.corner, "close"))
        compare(t.quiet.waiting, "", "the close cross removes the card")
        verify(!t.card.visible)

        t.quiet.waiting = "update"
        verify(t.card.visible)
        compare(t.card.opacity, 1, "shown at once")
        compare(t.card.y, 16, "in place")
    }

    function test_installCallsItsAction() {
        const t = make()
        t.quiet.waiting = "update"
        settled(t.card)
        mouseClick(findChild(t.corner, "install"))
        compare(t.corner.installs, 1)
        compare(t.quiet.waiting, "update", "the card stays until it is told otherwise")
    }

    function test_thePhoneStartsBreathingWhenShown() {
        const page = createTemporaryObject(phoneComponent, suite)
        verify(page.breathing)
        const phone = findChild(page, "phone")
        tryVerify(() => phone.scale > 1.003, 5000, "it grows")
        verify(phone.scale <= 1.006)
        tryVerify(() => phone.scale < 1.003, 5000, "and shrinks back")
        compare(findChild(page, "title").text, "Coming to iPhone")
    }

    function test_thePromisesKeepTheirWidthInANarrowWindow() {
        const page = createTemporaryObject(phoneComponent, suite, { width: 620 })
        const sentence = findChild(page, "sentence")
        verify(sentence.width <= 380)
        verify(sentence.lineCount > 1, "the sentence wraps")
        const promises = findChild(page, "promises")
        let promised = 0
        for (let i = 0; i < promises.count; ++i)
            promised += promises.itemAt(i).width === 110 ? 1 : 0
        compare(promised, 3)
    }
}
