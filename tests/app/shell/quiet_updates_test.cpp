/*
 * Drives QuietUpdatesBox by hand and reads the outcome from the QuietUpdates set as its listener.
 * What the box is told reaches the listener through the main thread's event loop, not within the
 * call, so the tests run the loop between telling and checking. They cover a box with no listener
 * yet, one with a live listener told from this thread or another, and one whose listener has been
 * destroyed.
 */
#include "quiet_updates.h"
#include "shell_test_support.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

namespace kestrove {
namespace {

// Runs several rounds because handling one event can post another, which a single pass may leave
// behind.
void turn()
{
    for (int round = 0; round < 5; ++round)
        QCoreApplication::processEvents();
}

TEST(QuietUpdatesBox, AVersionHandedBeforeTheListenerIsSetIsDropped)
{
    QuietUpdates quiet;
    QuietUpdatesBox box;
    box.willShowUpdate(false, QStringLiteral("2.4"));
    // Lets anything the first call queued run out while there is still no listener.
    turn();
    box.setListener(&quiet);
    turn();
    EXPECT_EQ(quiet.waiting(), QString());

    box.willShowUpdate(false, QStringLiteral("2.4"));
    EXPECT_EQ(quiet.waiting(), QString()) << "the write waits for the main thread's next turn";
    turn();
    EXPECT_EQ(quiet.waiting(), QStringLiteral("2.4"));
    EXPECT_EQ(quiet.title(), QStringLiteral("Kestrove 2.4 is ready"));
}

TEST(QuietUpdatesBox, EachAnswerOfTheFacility)
{
    struct Case {
        const char* what;
        std::function<void(QuietUpdatesBox&)> tell;
        QString waiting;
    };
    const Case cases[] = {
        { "a newer version the dialog does not show replaces the text",
            [](QuietUpdatesBox& box) { box.willShowUpdate(false, QStringLiteral("2.5")); }, QStringLiteral("2.5") },
        { "one the dialog shows itself leaves the card as it is",
            [](QuietUpdatesBox& box) { box.willShowUpdate(true, QStringLiteral("2.5")); }, QStringLiteral("2.4") },
        { "the rep's attention removes the card", [](QuietUpdatesBox& box) { box.receivedAttention(); }, QString() },
        { "the session's end removes the card", [](QuietUpdatesBox& box) { box.sessionWillFinish(); }, QString() },
    };
    // Each case starts from a card at 2.4 and offers 2.5, so kept, replaced and removed give three
    // different results: 2.4, 2.5 and empty.
    for (const Case& c : cases) {
        QuietUpdates quiet;
        quiet.setWaiting(QStringLiteral("2.4"));
        QuietUpdatesBox box;
        box.setListener(&quiet);
        c.tell(box);
        turn();
        EXPECT_EQ(quiet.waiting(), c.waiting) << c.what;
    }
    QuietUpdatesBox box;
    EXPECT_TRUE(box.supportsGentleReminders());
    EXPECT_FALSE(box.showsScheduledUpdate());
}

TEST(QuietUpdatesBox, AVersionHandedFromAnotherThreadIsWrittenOnTheMainThread)
{
    QuietUpdates quiet;
    QuietUpdatesBox box;
    box.setListener(&quiet);
    QThread* writer = nullptr;
    // Connected without a context object, the lambda runs directly in the thread that emits the
    // signal; a context would move it to that object's thread and hide where the write happened.
    QObject::connect(&quiet, &QuietUpdates::waitingChanged, [&] { writer = QThread::currentThread(); });
    test::runOnThread([&] { box.willShowUpdate(false, QStringLiteral("2.4")); });
    ASSERT_TRUE(test::waitUntil([&] { return quiet.waiting() == QStringLiteral("2.4"); }));
    EXPECT_EQ(writer, QCoreApplication::instance()->thread());
}

TEST(QuietUpdatesBox, AListenerThatIsGoneTakesNothing)
{
    auto quiet = std::make_unique<QuietUpdates>();
    QuietUpdatesBox box;
    box.setListener(quiet.get());
    box.willShowUpdate(false, QStringLiteral("2.4")); // queued while the listener still lives
    // Destroyed before the loop turns, so the queued write is delivered only after its target has
    // gone.
    quiet.reset();
    turn();
    box.willShowUpdate(false, QStringLiteral("2.5"));
    turn(); // and nothing is written to the gone listener (the sanitizer would tell)
}

} // namespace
} // namespace kestrove
