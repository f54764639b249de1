// Starting and stopping a recording, and a walk-up joining the desk, as a screen reader on the
// accessibility bus hears them from the keyboard.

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

#include <gtest/gtest.h>

namespace kestrove {
namespace {

// Space on the record button starts the recording, and again stops it: each time the reader says
// the button's new name, once. Qt tells it only that the name changed, without the words. What is
// said is no text of the window: a reader going through it hears the button alone.
TEST(RecordButtonHeard, SpaceSaysTheNewStateOnce)
{
    ASSERT_TRUE(test::HeardEvents::active()) << "no screen reader's bus to tell";
    test::BusReader reader;
    ASSERT_TRUE(reader.connected()) << reader.error().toStdString();
    test::ControllerFixture fixture;
    SessionViewModel& session = fixture.make();
    test::ScreenWindow shown(QStringLiteral("Desk/RecordPanel"), { { "session", QVariant::fromValue(&session) } },
                             { 560, 900 });
    ASSERT_TRUE(shown.item()) << shown.error();
    QQuickWindow& window = shown.window();
    QQuickItem* button = test::itemNamed(shown.item(), QStringLiteral("recordButton"));
    QQuickItem* entry = test::itemNamed(shown.item(), QStringLiteral("manualEntry"));
    ASSERT_TRUE(button && entry);
    ASSERT_TRUE(readerOn(reader, window, button, entry, QStringLiteral("Start recording")));
    CustomerBench& bench = *session.desk()->bench();

    const struct {
        const char* name;
        bool recording;
        QString said;
    } presses[] = {
        { "starting", true, QStringLiteral("Stop recording") },
        { "stopping", false, QStringLiteral("Start recording") },
    };
    for (const auto& press : presses) {
        SCOPED_TRACE(press.name);
        ASSERT_TRUE(reader.caughtUp());
        reader.forget();
        QTest::keyClick(&window, Qt::Key_Space);
        ASSERT_TRUE(test::waitUntil([&] { return bench.isRecording() == press.recording; }));
        ASSERT_TRUE(reader.caughtUp());
        EXPECT_EQ(reader.said().count(press.said), 1) << reader.said().join(u'|').toStdString();
        EXPECT_EQ(window.activeFocusItem(), button);
        EXPECT_EQ(test::accessibleNames(test::accessibleTree(&window), QAccessible::Notification), QStringList());
    }
}

// Walk-up starts a customer at once while the keys stay on it: the reader says the new customer's
// chip, once.
TEST(WalkUpHeard, SpaceSaysTheNewCustomerOnce)
{
    ASSERT_TRUE(test::HeardEvents::active()) << "no screen reader's bus to tell";
    test::BusReader reader;
    ASSERT_TRUE(reader.connected()) << reader.error().toStdString();
    test::ControllerFixture fixture;
    SessionViewModel& session = fixture.make();
    CustomerBench& bench = *session.desk()->bench();
    // Recording a customer, as the strip's add control shows only then.
    bench.start(QStringLiteral("LFCYDJ"), false);
    test::ScreenWindow shown(QStringLiteral("Desk/AddCustomerChip"), { { "session", QVariant::fromValue(&session) } },
                             { 400, 80 });
    ASSERT_TRUE(shown.item()) << shown.error();
    QQuickWindow& window = shown.window();
    QQuickItem* walkUp = test::itemNamed(shown.item(), QStringLiteral("walkUp"));
    QQuickItem* another = test::itemNamed(shown.item(), QStringLiteral("anotherCustomer"));
    ASSERT_TRUE(walkUp && another);
    ASSERT_TRUE(readerOn(reader, window, walkUp, another, QStringLiteral("Walk-up")));

    ASSERT_TRUE(reader.caughtUp());
    reader.forget();
    QTest::keyClick(&window, Qt::Key_Space);
    ASSERT_TRUE(test::waitUntil([&] { return bench.customers().size() == 2; }));
    ASSERT_TRUE(bench.isRecording());
    ASSERT_TRUE(reader.caughtUp());
    EXPECT_EQ(reader.said().count(QStringLiteral("Walk-up, recording")), 1) << reader.said().join(u'|').toStdString();
    EXPECT_EQ(window.activeFocusItem(), walkUp);
}

} // namespace
} // namespace kestrove
