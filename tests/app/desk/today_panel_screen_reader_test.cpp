// The today panel as a screen reader hears it when visits come to wait, the reader running from
// before: why they wait.

#include "accessible_tree.h"
#include "bus_reader.h"
#include "controller_fixture.h"
#include "screen_window.h"
#include "wait_until.h"

#include "controller/filing_state.h"

#include <QAccessible>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

namespace kestrove {
namespace {

QueueStatus waitingFor(const QStringList& reasons, int waiting = 1)
{
    QueueStatus queue;
    queue.waiting = waiting;
    queue.waitingReasons = reasons;
    return queue;
}

// A visit waits, at first for no reason given. A reader keeps what it first learns of an item,
// whether it shows and whether it has a place on the screen, and Qt tells it only a new name as the
// reasons come: the reason's text answers as shown and placed from the start, so that a reader
// going through the window comes to it once it has words. As a reason comes, and then another, the
// reader on the bus says each once; nothing more when another visit waits for the same.
TEST(TodayPanelHeard, AReaderAlreadyRunningHearsAndReachesWhyVisitsWait)
{
    ASSERT_TRUE(test::HeardEvents::active()) << "no screen reader's bus to tell";
    test::BusReader reader;
    ASSERT_TRUE(reader.connected()) << reader.error().toStdString();
    test::ControllerFixture fixture;
    SessionViewModel& session = fixture.make();
    FilingState& filing = *session.filing();
    filing.setQueue(waitingFor({}));
    test::ScreenWindow shown(QStringLiteral("Desk/TodayPanel"), { { "session", QVariant::fromValue(&session) } },
                             { 560, 120 });
    ASSERT_TRUE(shown.item()) << shown.error();
    QQuickWindow& window = shown.window();
    QQuickItem* reason = test::itemNamed(shown.item(), QStringLiteral("waitingReason"));
    ASSERT_TRUE(reason);
    const auto answersShownAndPlaced = [&] {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(reason);
        return face && !face->state().invisible && !face->rect().isEmpty();
    };
    ASSERT_TRUE(test::waitUntil([&] { return window.isExposed(); }));
    EXPECT_TRUE(answersShownAndPlaced()) << "a reader asking now keeps the reason's text hidden";
    // The reader is running: the bridge has told it something (the last visit filed, changing).
    int filed = 0;
    ASSERT_TRUE(reader.heard([&] { filing.setLastFiledName(QStringLiteral("Customer %1").arg(++filed)); }));

    const QString reasons[] = {
        QStringLiteral("Not connected to HubSpot"),
        QStringLiteral("The writing engine is starting — this one will be written up when it's ready."),
    };
    for (const QString& words : reasons) {
        SCOPED_TRACE(words.toStdString());
        ASSERT_TRUE(reader.caughtUp());
        reader.forget();
        filing.setQueue(waitingFor({ words }));
        ASSERT_TRUE(reader.caughtUp());
        EXPECT_EQ(reader.said().count(words), 1) << reader.said().join(u'|').toStdString();
        const std::vector<test::AccessibleNode> tree = test::accessibleTree(&window);
        const test::AccessibleNode* node = test::findAccessible(tree, QAccessible::StaticText, words);
        ASSERT_TRUE(node) << "the reason is not in the window's tree";
        EXPECT_FALSE(node->state.invisible);
        EXPECT_TRUE(answersShownAndPlaced());
    }

    reader.forget();
    filing.setQueue(waitingFor({ reasons[1] }, 2));
    ASSERT_TRUE(reader.caughtUp());
    EXPECT_TRUE(reader.said().isEmpty()) << reader.said().join(u'|').toStdString();
}

} // namespace
} // namespace kestrove
