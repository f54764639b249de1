// A start of the application that waits, and then gives up, tells the rep so in a small window of
// its own, heard as a screen reader hears it; it ends only once the rep has closed that window.

#include "data_folder_lock.h"
#include "helper_process.h"
#include "shell_test_support.h"
#include "test_support.h"

#include "support/data_root.h"

#include <QDir>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>
#include <ostream>

namespace kestrove {
namespace {

using namespace std::chrono_literals;

struct Holder {
    const char* name;
    // Makes what the start meets: a helper that holds on for good, as the test's runtime folder and
    // data folder have it.
    std::function<std::unique_ptr<test::HelperProcess>(const QString& socket)> hold;
    const char* waiting; // what the notice says while the start waits
    const char* problem; // what it says once the start gave up

    friend void PrintTo(const Holder& holder, std::ostream* out) { *out << holder.name; }
};

class StartThatWaits : public ::testing::TestWithParam<Holder> { };

TEST_P(StartThatWaits, SaysThatTheStartWaitsThenWhyItGaveUpUntilTheRepClosesIt)
{
    const Holder holder = GetParam();
    const QString runtime = test::runtimeFolder(test::dataRoot());
    const std::unique_ptr<test::HelperProcess> holding
        = holder.hold(QDir(runtime).filePath(QStringLiteral("com.kestrove.Kestrove.socket")));
    ASSERT_TRUE(holding);

    test::HelperProcess start(QStringLiteral("application-reopened"), DataRoot::path());
    start.set(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    // It waits for a data folder's holder a few seconds.
    start.set(QStringLiteral("KESTROVE_SHELL_HELPER_QUIT_DEADLINE"), QStringLiteral("1"));
    ASSERT_TRUE(start.start());
    EXPECT_TRUE(start.waitForLine(QStringLiteral("notice: ") + QString::fromUtf8(holder.waiting), 1min))
        << start.linesStartingWith("notice").join(u'\n').toStdString();
    ASSERT_TRUE(start.waitForLine(QStringLiteral("notice: ") + QString::fromUtf8(holder.problem), 1min))
        << start.linesStartingWith("notice").join(u'\n').toStdString();
    // Until the rep has read it.
    EXPECT_EQ(start.process().state(), QProcess::Running);
    EXPECT_TRUE(start.linesStartingWith("ended").isEmpty());

    start.process().write("close\n");
    EXPECT_EQ(start.waitForExit(1min), 1);
    EXPECT_EQ(start.linesStartingWith("ended"), QStringList { "ended 1" });
    EXPECT_TRUE(start.linesStartingWith("taking").isEmpty());
    EXPECT_TRUE(start.linesStartingWith("no notice").isEmpty())
        << start.linesStartingWith("").join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Shell, StartThatWaits,
    ::testing::Values(
        // Another session's Kestrove, which never lets the data folder go.
        Holder { "TheDataFolderHeld",
            [](const QString&) {
                auto lock
                    = std::make_unique<test::HelperProcess>(QStringLiteral("lock"), DataFolderLock::defaultFile());
                if (!lock->start() || !lock->waitForLine(QStringLiteral("held")))
                    return std::unique_ptr<test::HelperProcess> {};
                return lock;
            },
            "Kestrove is still open. Waiting for it to close…", "Kestrove is already open." },
        // A Kestrove that takes the hand-over's connection and never answers.
        Holder { "AnInstanceThatNeverAnswers",
            [](const QString& socket) {
                auto instance = std::make_unique<test::HelperProcess>(QStringLiteral("instance"), socket);
                if (!instance->start() || !instance->waitForLine(QStringLiteral("first")))
                    return std::unique_ptr<test::HelperProcess> {};
                ::kill(pid_t(instance->process().processId()), SIGSTOP);
                return instance;
            },
            "Waiting for the open Kestrove to answer…", "Kestrove is running but did not answer." }),
    [](const ::testing::TestParamInfo<Holder>& info) { return std::string(info.param.name); });

} // namespace
} // namespace kestrove
