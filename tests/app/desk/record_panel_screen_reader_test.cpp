// The record panel as a screen reader on the accessibility bus hears it: where the focus goes when
// the keyboard checks the customer in.

#include "accessible_tree.h"
#include "bus_reader.h"
#include "controller_fixture.h"
#include "keyboard_focus.h"
#include "screen_window.h"
#include "wait_until.h"

#include "audio/customer_bench.h"
#include "controller/desk_state.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>


namespace kestrove {
namespace {

HubSpotDeal dealFor(const QString& reference)
{
    return HubSpotDeal(QStringLiteral("9001"), reference + QStringLiteral(" - Mia Chen"), QStringLiteral("Test drive"),
        std::nullopt, false, std::nullopt,
        HubSpotDeal::Vehicle(QStringLiteral("Mazda"), QStringLiteral("CX-5 Maxx Sport"), QStringLiteral("2021"),
            std::nullopt, std::nullopt, QStringLiteral("Moorooka"), std::nullopt),
        std::nullopt);
}

// Checked in from the keyboard, the box with "Check in" goes and the sales promise takes the focus.
// A reader comes to the promise, also when the window is busy with the change for longer than the
// reader waits for an answer about what Qt told it in the middle of the change.
TEST(RecordPanelHeard, AReaderComesToThePromiseWhenTheKeyboardChecksIn)
{
    ASSERT_TRUE(test::HeardEvents::active()) << "no screen reader's bus to tell";
    test::BusReader reader;
    ASSERT_TRUE(reader.connected()) << reader.error().toStdString();
    test::ControllerFixture fixture;
    SessionViewModel& session = fixture.make();
    // Recording, with no deal yet.
    session.desk()->bench()->start(std::nullopt, false);
    test::ScreenWindow shown(QStringLiteral("Desk/RecordPanel"), { { "session", QVariant::fromValue(&session) } },
                             { 560, 900 });
    ASSERT_TRUE(shown.item()) << shown.error();
    QQuickWindow& window = shown.window();
    ASSERT_TRUE(test::activate(&window));
    QQuickItem* box = test::itemNamed(shown.item(), QStringLiteral("whichDeal"));
    QQuickItem* field = test::itemNamed(shown.item(), QStringLiteral("liveReference"));
    QQuickItem* checkIn = test::itemNamed(shown.item(), QStringLiteral("checkInButton"));
    ASSERT_TRUE(box && field && checkIn);
    ASSERT_TRUE(box->isVisible());
    ASSERT_TRUE(reader.heard([&] {
        checkIn->forceActiveFocus(Qt::TabFocusReason);
        field->forceActiveFocus(Qt::TabFocusReason);
    }));

    // The reference is typed (the field's own typing is tested elsewhere) and the keyboard stands
    // on Check in.
    session.desk()->setLiveReference(QStringLiteral("lfcydj"));
    ASSERT_TRUE(test::waitUntil([&] { return checkIn->isEnabled(); }));
    checkIn->forceActiveFocus(Qt::TabFocusReason);
    ASSERT_EQ(window.activeFocusItem(), checkIn);
    const auto readerOn = [&](const QString& name) {
        return test::waitUntil([&] {
            const std::optional<test::ReadObject> place = reader.place();
            return place && place->name == name;
        }, std::chrono::seconds(30));
    };
    ASSERT_TRUE(readerOn(QStringLiteral("Check in")));
    QTest::keyClick(&window, Qt::Key_Space);
    ASSERT_TRUE(test::waitUntil([&] {
        const QList<ActiveCustomer>& customers = session.desk()->bench()->customers();
        return !customers.isEmpty() && customers.constFirst().reference == QStringLiteral("lfcydj");
    }));

    // The CRM answers with the deal: the box goes, and the promise takes the focus at once.
    reader.forget();
    const int unanswered = reader.unanswered();
    session.desk()->setCurrentDeal(dealFor(QStringLiteral("LFCYDJ")));
    ASSERT_FALSE(box->isVisible());
    // The window stays busy with the change, as one drawing it on a loaded computer does, without
    // turning its event loop, until the reader has waited in vain for an answer about what it was
    // told meanwhile.
    const auto busy = std::chrono::steady_clock::now();
    while (reader.unanswered() == unanswered && std::chrono::steady_clock::now() - busy < std::chrono::seconds(60))
        QThread::msleep(5);
    ASSERT_GT(reader.unanswered(), unanswered);

    ASSERT_TRUE(readerOn(QStringLiteral("Sales promise"))) << reader.said().join(u'|').toStdString();
    const std::optional<test::ReadObject> place = reader.place();
    ASSERT_TRUE(place);
    EXPECT_EQ(place->role, QStringLiteral("text"));
    EXPECT_TRUE(place->focused);
    EXPECT_FALSE(reader.said().filter(QStringLiteral("Sales promise")).isEmpty()) << reader.said().join(u'|').toStdString();
}

} // namespace
} // namespace kestrove
