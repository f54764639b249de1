/*
 * Runs AppDelegate's quit with steps that only write their names down, so the order, the deadline
 * and the signal handling can be checked without closing anything. Recorder supplies the steps,
 * and its gates decide how long three of them last. A quit goes from sheets to windows, customers,
 * engine and keychain, and leaves once the stopped work has ended too. When the deadline passes
 * first, it leaves without the held step and starts none of the later ones.
 */
#include "app_delegate.h"
#include "shell_test_support.h"
#include "step_gate.h"

#include <QCoreApplication>
#include <QObject>


#include <gtest/gtest.h>

#include <csignal>
#include <ostream>

namespace kestrove {
namespace {

using namespace std::chrono_literals;

using Gate = test::StepGate;

// The steps capture this object, so it must outlive the delegate; each test declares it first.
struct Recorder {
    QStringList calls;
    Gate working;
    Gate finishing;
    Gate stopping;

    AppDelegate::Steps steps(std::chrono::milliseconds deadline = 10s)
    {
        AppDelegate::Steps steps;
        // Open from the start, so the stopped work normally holds nothing up. A test that wants it
        // to hold must close the gate after calling steps(), not before.
        working.open = true;
        steps.stopWork = [this]() -> QCoro::Task<> { return working.passed(); };
        steps.commitSheets = [this]() -> QCoro::Task<> {
            calls << "commit sheets";
            return done();
        };
        steps.hideWindows = [this] { calls << "hide windows"; };
        // Not a coroutine itself: the name is written as soon as the step is called, and the
        // gate's task is what the sequence waits on.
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
    // The windows went as soon as the sheets were committed, before the desk's customers.
    EXPECT_EQ(recorder.calls, QStringList({ "commit sheets", "hide windows", "finish customers" }));
    // Releasing resumes the sequence on the spot, so the next call can be checked without turning
    // the event loop.
    recorder.finishing.release();
    delegate.quit();
    EXPECT_EQ(recorder.calls, QStringList({ "commit sheets", "hide windows", "finish customers", "stop engine" }));
    recorder.stopping.release();
    EXPECT_EQ(recorder.calls,
        QStringList({ "commit sheets", "hide windows", "finish customers", "stop engine", "flush keychain", "leave" }));
    EXPECT_FALSE(delegate.cutShort());
    delegate.quit(); // after the end too
    EXPECT_EQ(recorder.calls.count("leave"), 1);
}

struct HeldStep {
    const char* name;
    // A member pointer, because the gate belongs to a Recorder that the test body makes for
    // itself.
    test::StepGate Recorder::*gate;
    QStringList before; // the calls made until the step holds

    friend void PrintTo(const HeldStep& step, std::ostream* out) { *out << step.name; }
};

class DeadlineOfTheQuit : public ::testing::TestWithParam<HeldStep> { };

TEST_P(DeadlineOfTheQuit, BoundsEveryStepFromTheRequestOnAndNothingStartsAfterIt)
{
    const HeldStep held = GetParam();
    Recorder recorder;
    AppDelegate delegate(recorder.steps(1ms));
    // The held gate is closed only after these two are opened, so it is then the one thing the
    // quit can wait on.
    recorder.finishing.open = true;
    recorder.stopping.open = true;
    (recorder.*held.gate).open = false;
    delegate.quit();
    // The deadline runs from the request, whatever step holds.
    EXPECT_FALSE(delegate.leaveBy().isForever());
    EXPECT_EQ(recorder.calls, held.before);
    // The step never ends: the deadline leaves without it, and leaves only once.
    ASSERT_TRUE(test::waitUntil([&] { return recorder.calls.contains("leave"); }));
    EXPECT_EQ(recorder.calls, held.before + QStringList { "leave" });
    EXPECT_TRUE(delegate.cutShort()) << "what the step had in hand must be left as a kill leaves it";
    // Ending late, it starts nothing more.
    (recorder.*held.gate).release();
    // Gives whatever the released step might have queued a chance to run, so the unchanged list
    // means something.
    for (int turn = 0; turn < 5; ++turn)
        QCoreApplication::processEvents();
    EXPECT_EQ(recorder.calls, held.before + QStringList { "leave" });
}

INSTANTIATE_TEST_SUITE_P(AppDelegate, DeadlineOfTheQuit,
    ::testing::Values(
        HeldStep { "TheDesksCustomers", &Recorder::finishing, { "commit sheets", "hide windows", "finish customers" } },
        HeldStep { "TheEngine", &Recorder::stopping,
            { "commit sheets", "hide windows", "finish customers", "stop engine" } },
        HeldStep { "TheStoppedWork", &Recorder::working,
            { "commit sheets", "hide windows", "finish customers", "stop engine", "flush keychain" } }),
    [](const ::testing::TestParamInfo<HeldStep>& info) { return std::string(info.param.name); });

TEST(AppDelegate, TerminationSignalsRunTheSequence)
{
    for (const int number : { SIGTERM, SIGINT, SIGHUP }) {
        Recorder recorder;
        recorder.finishing.open = true;
        recorder.stopping.open = true;
        AppDelegate delegate(recorder.steps());
        // Must come before the raise, since by default each of these signals ends the process.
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
