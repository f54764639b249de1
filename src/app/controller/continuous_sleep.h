#pragma once

#include <QObject>
#include <QtGlobal>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>

namespace kestrove {

// Milliseconds on a clock that keeps counting while the computer is suspended (boot time).
qint64 bootMilliseconds();

// Waits `duration` on `clock`, or less: it returns as soon as `lifetime` is destroyed. The wait is
// taken in naps of at most `nap` and the clock is read after each, so that a wait the computer
// slept through ends within one nap of its waking, not a whole `duration` later.
QCoro::Task<> continuousSleep(std::chrono::milliseconds duration, QObject* lifetime,
    std::function<qint64()> clock = bootMilliseconds, std::chrono::milliseconds nap = std::chrono::seconds(10));

} // namespace kestrove
