#include "continuous_sleep.h"

#include "controller_fixture.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <memory>

namespace kestrove {
namespace {

using namespace std::chrono_literals;

QCoro::Task<> sleepThenMark(std::chrono::milliseconds duration, QObject* lifetime, bool* done)
{
    co_await continuousSleep(duration, lifetime);
    *done = true;
}

// The kernel's timers of this process on the boot-time clock: their seconds left.
std::vector<qint64> bootTimers()
{
    std::vector<qint64> left;
    const QDir fds(QStringLiteral("/proc/self/fdinfo"));
    for (const QString& fd : fds.entryList(QDir::Files | QDir::System)) {
        QFile info(QStringLiteral("/proc/self/fdinfo/") + fd);
        if (!info.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromLatin1(info.readAll());
        const QRegularExpressionMatch clock = QRegularExpression(QStringLiteral("clockid:\\s*(\\d+)")).match(text);
        const QRegularExpressionMatch value
            = QRegularExpression(QStringLiteral("it_value:\\s*\\((\\d+),")).match(text);
        if (clock.hasMatch() && clock.captured(1).toInt() == CLOCK_BOOTTIME && value.hasMatch())
            left.push_back(value.captured(1).toLongLong());
    }
    return left;
}

// The whole wait is one timer on the clock that counts a suspended computer's time: the process
// wakes once, when the time is up, and a wait the computer slept through ends on its waking.
TEST(ContinuousSleep, AWaitIsOneTimerOnTheClockThatCountsSuspend)
{
    const std::vector<qint64> before = bootTimers();
    auto lifetime = std::make_unique<QObject>();
    bool done = false;
    sleepThenMark(600s, lifetime.get(), &done);
    const std::vector<qint64> during = bootTimers();
    ASSERT_EQ(during.size(), before.size() + 1);
    EXPECT_TRUE(std::any_of(during.begin(), during.end(), [](qint64 left) { return left >= 590 && left < 600; }));
    EXPECT_FALSE(done);
    lifetime.reset();
    EXPECT_TRUE(done);
    // Its timer goes with it.
    EXPECT_TRUE(test::ControllerFixture::waitUntil([&] { return bootTimers().size() == before.size(); }));
}

TEST(ContinuousSleep, EndsWhenItsTimeIsUp)
{
    QObject lifetime;
    bool done = false;
    sleepThenMark(20ms, &lifetime, &done);
    EXPECT_TRUE(test::ControllerFixture::waitUntil([&] { return done; }));
}

TEST(ContinuousSleep, EndsAtOnceWhenItsLifetimeGoes)
{
    auto lifetime = std::make_unique<QObject>();
    bool done = false;
    sleepThenMark(600s, lifetime.get(), &done);
    EXPECT_FALSE(done);
    lifetime.reset();
    EXPECT_TRUE(done);
}

} // namespace
} // namespace kestrove
