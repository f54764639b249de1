#include "motion.h"
#include "quiet_updates.h"
#include "shell_test_support.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

namespace kestrove {
namespace {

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
    quiet.reset();
    turn();
    box.willShowUpdate(false, QStringLiteral("2.5"));
    turn(); // and nothing is written to the gone listener (the sanitizer would tell)
}

TEST(Motion, TheEntranceSpringRisesPassesItsTargetALittleAndSettles)
{
    const double response = 0.45;
    const double damping = 0.8;
    EXPECT_EQ(Motion::spring(0, response, damping), 0);
    EXPECT_GT(Motion::spring(0.05, response, damping), 0);
    double highest = 0;
    for (double t = 0; t < 2; t += 0.005)
        highest = std::max(highest, Motion::spring(t, response, damping));
    EXPECT_GT(highest, 1.0) << "underdamped: it passes its target";
    EXPECT_LT(highest, 1.02);
    const double settled = Motion::settled(response, damping);
    EXPECT_GT(settled, 0.3);
    EXPECT_LT(settled, 1.5);
    for (double t = settled; t < settled + 2; t += 0.01)
        EXPECT_NEAR(Motion::spring(t, response, damping), 1.0, 0.001) << t;
    // Critical damping never passes its target.
    for (double t = 0; t < 3; t += 0.01)
        EXPECT_LE(Motion::spring(t, response, 1.0), 1.0) << t;
}

} // namespace
} // namespace kestrove
