#pragma once

#include <QObject>

#include <QCoro/QCoroTask>

#include <chrono>

namespace kestrove {

// Waits `duration` on a clock that keeps counting while the computer is suspended (boot time), or
// less: it returns as soon as `lifetime` is destroyed. The wait is one timer of the kernel's on
// that clock, so the process wakes once, at the end: a wait the computer slept through ends on its
// waking, not a whole `duration` later.
QCoro::Task<> continuousSleep(std::chrono::milliseconds duration, QObject* lifetime);

} // namespace kestrove
