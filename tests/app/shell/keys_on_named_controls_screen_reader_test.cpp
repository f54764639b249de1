// What a screen reader on the accessibility bus hears as a customer comes by the header's "Walk up"
// or goes by their chip's Finish: the new customer said once, and the keys left on a named control.

#include "accessible_tree.h"
#include "bus_reader.h"
#include "controller_fixture.h"
#include "keyboard_focus.h"
#include "screen_window.h"
#include "wait_until.h"

#include "audio/customer_bench.h"
#include "controller/desk_state.h"

#include <QAccessible>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

namespace kestrove {
namespace {

// "Walk up" in the header starts a walk-up, then adds another, while the keys stay on it: each time
// the reader says the new customer's chip once, the second told from the first.
TEST(HeaderHeard, WalkUpSaysTheNewWalkUpOnce)
{
    ASSERT_TRUE(test::HeardEvents::active()) << "no screen reader's bus to tell";
    test::BusReader reader;
    ASSERT_TRUE(reader.connected()) << reader.error().toStdString();
    test::ControllerFixture fixture;
    SessionViewModel& session = fixture.make();
    test::ScreenWindow shown(
        QStringLiteral("Shell/Header"), { { "session", QVariant::fromValue(&session) } }, { 1000, 80 });
    ASSERT_TRUE(shown.item()) << shown.error();
    QQuickWindow& window = shown.window();
    ASSERT_TRUE(test::activate(&window));
    QQuickItem* walkUp = test::itemNamed(shown.item(), QStringLiteral("walkUp"));
    ASSERT_TRUE(walkUp);
    ASSERT_TRUE(reader.heard([&] { walkUp->forceActiveFocus(Qt::TabFocusReason); }));
    walkUp->forceActiveFocus(Qt::TabFocusReason);

    QStringList chips;
    for (int press = 1; press <= 2; ++press) {
        SCOPED_TRACE(press);
        ASSERT_TRUE(reader.caughtUp());
        reader.forget();
        QTest::keyClick(&window, Qt::Key_Space);
        ASSERT_TRUE(test::waitUntil([&] { return session.desk()->bench()->customers().size() == press; }));
        ASSERT_TRUE(test::waitUntil([&] { return !reader.said().filter(QStringLiteral(", recording")).isEmpty(); },
            std::chrono::seconds(30)))
            << reader.said().join(u'|').toStdString();
        ASSERT_TRUE(reader.caughtUp());
        const QStringList said = reader.said().filter(QStringLiteral(", recording"));
        ASSERT_EQ(said.size(), 1) << reader.said().join(u'|').toStdString();
        EXPECT_TRUE(said[0].startsWith(QStringLiteral("Walk-up"))) << said[0].toStdString();
        chips << said[0];
        EXPECT_EQ(window.activeFocusItem(), walkUp);
    }
    EXPECT_EQ(chips[0], QStringLiteral("Walk-up, recording"));
    EXPECT_NE(chips[1], QStringLiteral("Walk-up, recording")) << "the second walk-up is said as the first";
}

// A customer finished from their chip with the keyboard: the chip goes with them, and the keys go to
// the record button, as after Stop, not to the page.
TEST(RecordPageHeard, FinishFromAChipLeavesTheKeysOnTheRecordButton)
{
    ASSERT_TRUE(test::HeardEvents::active()) << "no screen reader's bus to tell";
    test::BusReader reader;
    ASSERT_TRUE(reader.connected()) << reader.error().toStdString();
    test::ControllerFixture fixture;
    SessionViewModel& session = fixture.make();
    test::ControllerFixture::settle();
    session.addCustomer(QString(), true);
    test::ScreenWindow shown(QStringLiteral("Shell/RecordPage"), { { "session", QVariant::fromValue(&session) } },
        { 620, 1600 });
    ASSERT_TRUE(shown.item()) << shown.error();
    QQuickWindow& window = shown.window();
    ASSERT_TRUE(test::activate(&window));
    QQuickItem* finish = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        finish = test::itemNamed(shown.item(), QStringLiteral("finish"));
        return finish && finish->isVisible();
    }));
    ASSERT_TRUE(reader.heard([&] { finish->forceActiveFocus(Qt::TabFocusReason); }));
    finish->forceActiveFocus(Qt::TabFocusReason);
    ASSERT_TRUE(reader.caughtUp());
    reader.forget();

    QTest::keyClick(&window, Qt::Key_Space);
    ASSERT_TRUE(test::waitUntil([&] { return session.desk()->bench()->customers().isEmpty(); }));
    const QString heard = QStringLiteral("Start recording");
    ASSERT_TRUE(test::waitUntil([&] {
        const std::optional<test::ReadObject> place = reader.place();
        return place && place->focused && place->name == heard;
    }, std::chrono::seconds(30))) << reader.said().join(u'|').toStdString();
    QQuickItem* focused = window.activeFocusItem();
    ASSERT_TRUE(focused);
    EXPECT_EQ(focused->objectName(), QStringLiteral("recordButton"));
}

} // namespace
} // namespace kestrove
