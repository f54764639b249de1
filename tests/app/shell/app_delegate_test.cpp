#include "app_delegate.h"
#include "shell_test_support.h"
#include "step_gate.h"

#include <QCoreApplication>
#include <QObject>


#include <gtest/gtest.h>

#include <csignal>

namespace kestrove {
namespace {

using namespace std::chrono_literals;

using Gate = test::StepGate;

struct Recorder {
    QStringList calls;
    Gate finishing;
    Gate stopping;

    AppDelegate::Steps steps(std::chrono::milliseconds deadline = 10s)
    {
        AppDelegate::Steps steps;
        steps.commitSheets = [this]() -> QCoro::Task<> {
            calls << "commit sheets";
            return done();
        };
        steps.finishCustomers = [this]() -> QCoro::Task<> {
            calls << "finish customers";
            return finishing.passed();
        };
        steps.stopEngine = [this]() -> QCoro::Task<> {
            calls << "stop engine";
            return stopping.passed();
        };
        steps.flushKeychain = [this]() -> QCoro::Task<> {
            calls << "flush keychain";
            return done();
        };
        steps.leave = [this] { calls << "leave"; };
        steps.deadline = deadline;
        return steps;
    }

    static QCoro::Task<> done() { co_return; }
};

TEST(AppDelegate, OneSequenceInOrderAndASecondRequestIsIgnored)
{
    Recorder recorder;
    AppDelegate delegate(recorder.steps());
    delegate.quit();
    EXPECT_TRUE(delegate.quitting());
    delegate.quit(); // while the customers are being finished
    EXPECT_EQ(recorder.calls, QStringList({ "commit sheets", "finish customers" }));
    recorder.finishing.release();
    delegate.quit();
    EXPECT_EQ(recorder.calls, QStringList({ "commit sheets", "finish customers", "stop engine" }));
    recorder.stopping.release();
    EXPECT_EQ(recorder.calls,
        QStringList({ "commit sheets", "finish customers", "stop engine", "flush keychain", "leave" }));
    delegate.quit(); // after the end too
    EXPECT_EQ(recorder.calls.count("leave"), 1);
}

TEST(AppDelegate, TheDeadlineEndsAnEngineThatWillNotStopButNeverCutsTheCustomersShort)
{
    Recorder recorder;
    AppDelegate delegate(recorder.steps(1ms));
    delegate.quit();
    // However long the customers take, the deadline has not started yet.
    for (int turn = 0; turn < 20; ++turn)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(recorder.calls, QStringList({ "commit sheets", "finish customers" }));
    recorder.finishing.release();
    // The engine never stops: the deadline leaves without it, and leaves only once.
    ASSERT_TRUE(test::waitUntil([&] { return recorder.calls.contains("leave"); }));
    EXPECT_EQ(recorder.calls, QStringList({ "commit sheets", "finish customers", "stop engine", "leave" }));
    recorder.stopping.release();
    EXPECT_EQ(recorder.calls.count("leave"), 1);
}

TEST(AppDelegate, TerminationSignalsRunTheSequence)
{
    for (const int number : { SIGTERM, SIGINT, SIGHUP }) {
        Recorder recorder;
        recorder.finishing.open = true;
        recorder.stopping.open = true;
        AppDelegate delegate(recorder.steps());
        ASSERT_TRUE(delegate.catchSignals());
        ::raise(number);
        ASSERT_TRUE(test::waitUntil([&] { return recorder.calls.contains("leave"); })) << number;
        ::raise(number); // a second one changes nothing
        for (int turn = 0; turn < 5; ++turn)
            QCoreApplication::processEvents();
        EXPECT_EQ(recorder.calls.count("finish customers"), 1) << number;
    }
}

} // namespace
} // namespace kestrove
