// A start made while the previous process is still quitting, in processes of the application's
// own: the quit finishes a customer at the desk (their stints joined) for as long as the test
// holds it; the new start waits for the old process to be gone, takes the hand-over of a third
// start meanwhile, then opens on the visit queue and files every visit once.

#include "controller_fixture.h"
#include "helper_process.h"
#include "shell_test_support.h"
#include "test_support.h"

#include "pipeline/session_queue.h"
#include "support/data_root.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <csignal>

namespace kestrove {
namespace {

using namespace std::chrono_literals;

// A helper whose runtime folder (where the single-instance socket lives) is `runtime`. Its quit's
// deadline leaves the test the time to let the held quit go on itself.
void startIn(test::HelperProcess& helper, const QString& runtime)
{
    helper.set(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    helper.set(QStringLiteral("KESTROVE_SHELL_HELPER_QUIT_DEADLINE"), QStringLiteral("120"));
    ASSERT_TRUE(helper.start());
}

TEST(StartWhileQuitting, OpensOnceTheOldProcessIsGoneAndFilesEveryVisitOnce)
{
    const QString runtime = test::runtimeFolder(test::dataRoot());
    const QString socket = QDir(runtime).filePath(QStringLiteral("com.kestrove.Kestrove.socket"));
    // A visit waiting in the queue, for deal 101.
    const std::optional<QueuedSession> waiting = test::queueAToneVisit(QStringLiteral("101"));
    ASSERT_TRUE(waiting);

    // The first process transcribes that visit, with a customer at the desk recorded in two stints.
    test::HelperProcess first(QStringLiteral("application-at-desk"), DataRoot::path());
    ASSERT_NO_FATAL_FAILURE(startIn(first, runtime));
    ASSERT_TRUE(first.waitForLine(QStringLiteral("transcribing"), 2min));
    ASSERT_TRUE(first.waitForLine(QStringLiteral("at the desk"), 2min));
    ::kill(pid_t(first.process().processId()), SIGTERM);
    // Its quit is finishing the customer, held there by the test.
    ASSERT_TRUE(first.waitForLine(QStringLiteral("finishing"), 1min));

    test::HelperProcess second(QStringLiteral("application-reopened"), DataRoot::path());
    ASSERT_NO_FATAL_FAILURE(startIn(second, runtime));
    // The quitting process has let go of the socket: the second start listens on it.
    ASSERT_TRUE(test::waitUntil([&] { return QFileInfo::exists(socket); }, 1min));
    test::HelperProcess third(QStringLiteral("instance"), socket, { QStringLiteral("kestrove://auth?code=third") });
    ASSERT_NO_FATAL_FAILURE(startIn(third, runtime));
    EXPECT_EQ(third.waitForExit(1min), 0);
    EXPECT_EQ(third.linesStartingWith("handed off"), QStringList { "handed off" });
    // The second start still waits, without a window.
    EXPECT_EQ(second.process().state(), QProcess::Running);
    EXPECT_TRUE(second.linesStartingWith("taking").isEmpty());

    // The quit finishes the customer and the first process ends; then the second opens.
    first.process().write("go\n");
    EXPECT_EQ(first.waitForExit(1min), 0);
    ASSERT_TRUE(test::waitUntil([&] { return !second.linesStartingWith("taking").isEmpty(); }, 1min));
    // Its own arguments, then the third start's.
    EXPECT_TRUE(second.linesStartingWith("taking").front().endsWith(QStringLiteral("\"kestrove://auth?code=third\"]")))
        << second.linesStartingWith("taking").front().toStdString();
    ASSERT_TRUE(second.waitForLine(QStringLiteral("finished 2, filed 2, notes 2"), 3min))
        << second.linesStartingWith("finished").join(u'\n').toStdString();
    ::kill(pid_t(second.process().processId()), SIGTERM);
    EXPECT_EQ(second.waitForExit(1min), 0);

    const std::vector<QueuedSession> visits = SessionQueue(DataRoot::path()).onDisk();
    ASSERT_EQ(visits.size(), 2u);
    EXPECT_EQ(visits[0].id, waiting->id);
    // The customer's visit, joined from both stints.
    ASSERT_TRUE(visits[1].sourceRecordings);
    EXPECT_EQ(visits[1].sourceRecordings->size(), 2u);
    EXPECT_EQ(visits[1].dealID, QStringLiteral("101"));
    for (const QueuedSession& visit : visits)
        EXPECT_EQ(visit.state, QueuedSession::State::filed);
}

TEST(StartWhileQuitting, AHolderStillThereAfterItsQuitsBoundKeepsTheFolderToItself)
{
    const QString runtime = test::runtimeFolder(test::dataRoot());
    const std::optional<QueuedSession> waiting = test::queueAToneVisit(QStringLiteral("101"));
    ASSERT_TRUE(waiting);

    // A process that is quitting, and then stands still past its deadline, as a quit never does.
    test::HelperProcess first(QStringLiteral("application"), DataRoot::path());
    ASSERT_NO_FATAL_FAILURE(startIn(first, runtime));
    ASSERT_TRUE(first.waitForLine(QStringLiteral("transcribing"), 2min));
    ::kill(pid_t(first.process().processId()), SIGTERM);
    ASSERT_TRUE(first.waitForLine(QStringLiteral("window gone while working"), 1min));
    ::kill(pid_t(first.process().processId()), SIGSTOP);

    // A start then waits for it as long as a quit may take, and no longer; it never takes the
    // folder of a process that may still write to it. Off screen, it says why on stderr alone.
    test::HelperProcess second(QStringLiteral("application-reopened"), DataRoot::path());
    second.set(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    second.set(QStringLiteral("KESTROVE_SHELL_HELPER_QUIT_DEADLINE"), QStringLiteral("1"));
    second.keepErrorsIn(test::inRoot(QStringLiteral("second-errors")));
    ASSERT_TRUE(second.start());
    EXPECT_EQ(second.waitForExit(2min), 1);
    EXPECT_TRUE(second.errorLines().contains(QStringLiteral("Kestrove is already open.")))
        << second.errorLines().join(u'\n').toStdString();
    EXPECT_EQ(second.linesStartingWith("ended"), QStringList { "ended 1" });
    EXPECT_TRUE(second.linesStartingWith("taking").isEmpty());

    ::kill(pid_t(first.process().processId()), SIGCONT);
    EXPECT_EQ(first.waitForExit(1min), 0);
    const std::vector<QueuedSession> visits = SessionQueue(DataRoot::path()).onDisk();
    ASSERT_EQ(visits.size(), 1u);
    EXPECT_EQ(visits[0].state, QueuedSession::State::waiting);
    EXPECT_EQ(visits[0].attempts, 0);
}

} // namespace
} // namespace kestrove
