#include "continuous_sleep.h"

#include "controller_fixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace kestrove {
namespace {

using namespace std::chrono_literals;

QCoro::Task<> sleepThenMark(
    std::chrono::milliseconds duration, QObject* lifetime, std::function<qint64()> clock, bool* done)
{
    co_await continuousSleep(duration, lifetime, std::move(clock), 1ms);
    *done = true;
}

// A computer that sleeps through a wait: the boot-time clock jumps, and the wait ends at the next
// nap instead of a whole wait after waking.
TEST(ContinuousSleep, AWaitTheComputerSleptThroughEndsOnWaking)
{
    QObject lifetime;
    qint64 boot = 1000;
    bool done = false;
    sleepThenMark(
        600s, &lifetime, [&] { return boot; }, &done);
    for (int nap = 0; nap < 5; ++nap)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    EXPECT_FALSE(done);
    boot += 600000;
    EXPECT_TRUE(test::ControllerFixture::waitUntil([&] { return done; }));
}

TEST(ContinuousSleep, EndsAtOnceWhenItsLifetimeGoes)
{
    auto lifetime = std::make_unique<QObject>();
    bool done = false;
    sleepThenMark(600s, lifetime.get(), bootMilliseconds, &done);
    EXPECT_FALSE(done);
    lifetime.reset();
    EXPECT_TRUE(done);
}

} // namespace
} // namespace kestrove
