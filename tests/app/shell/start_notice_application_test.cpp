// A start of the application that waits, and then gives up, tells the rep so in a small window of
// its own on the display, heard as a screen reader hears it; it ends only once the rep has closed
// that window. Off screen, where nobody could read or close one, it says why on stderr and ends.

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

// A start of the application beside what the case holds, which it waits for a few seconds.
class StartBesideAHolder : public ::testing::TestWithParam<Holder> {
protected:
    void SetUp() override
    {
        holding = GetParam().hold(QDir(runtime).filePath(QStringLiteral("com.kestrove.Kestrove.socket")));
        ASSERT_TRUE(holding);
        start.set(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        start.set(QStringLiteral("KESTROVE_SHELL_HELPER_QUIT_DEADLINE"), QStringLiteral("1"));
    }

    const QString runtime = test::runtimeFolder(test::dataRoot());
    std::unique_ptr<test::HelperProcess> holding;
    test::HelperProcess start { QStringLiteral("application-reopened"), DataRoot::path() };
};

class StartThatWaits : public StartBesideAHolder { };

TEST_P(StartThatWaits, SaysThatTheStartWaitsThenWhyItGaveUpUntilTheRepClosesIt)
{
    const Holder holder = GetParam();
    ASSERT_TRUE(start.start());
    EXPECT_TRUE(start.waitForLine(QStringLiteral("notice: ") + QString::fromUtf8(holder.waiting), 2min))
        << start.linesStartingWith("notice").join(u'\n').toStdString();
    ASSERT_TRUE(start.waitForLine(QStringLiteral("notice: ") + QString::fromUtf8(holder.problem), 2min))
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

class StartOffScreen : public StartBesideAHolder { };

TEST_P(StartOffScreen, SaysWhyItGaveUpOnStderrAndEndsWithoutWaitingForAClose)
{
    const QString problem = QString::fromUtf8(GetParam().problem);
    start.set(QStringLiteral("KESTROVE_TEST_PLATFORM"), QStringLiteral("offscreen"));
    start.keepErrorsIn(test::inRoot(QStringLiteral("start-errors")));
    ASSERT_TRUE(start.start());

    // By itself: nobody could close a window it showed.
    EXPECT_EQ(start.waitForExit(2min), 1);
    EXPECT_EQ(start.linesStartingWith("ended"), QStringList { "ended 1" });
    EXPECT_TRUE(start.errorLines().contains(problem)) << start.errorLines().join(u'\n').toStdString();
    EXPECT_FALSE(start.linesStartingWith("notice").contains(QStringLiteral("notice: ") + problem));
    EXPECT_TRUE(start.linesStartingWith("taking").isEmpty());
}

const Holder holders[] = {
    // Another session's Kestrove, which never lets the data folder go.
    Holder { "TheDataFolderHeld",
        [](const QString&) {
            auto lock = std::make_unique<test::HelperProcess>(QStringLiteral("lock"), DataFolderLock::defaultFile());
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
        "Waiting for the open Kestrove to answer…", "Kestrove is running but did not answer." },
};

std::string holderName(const ::testing::TestParamInfo<Holder>& info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Shell, StartThatWaits, ::testing::ValuesIn(holders), holderName);
INSTANTIATE_TEST_SUITE_P(Shell, StartOffScreen, ::testing::ValuesIn(holders), holderName);

} // namespace
} // namespace kestrove
