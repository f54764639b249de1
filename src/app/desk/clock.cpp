#include "clock.h"

#include <algorithm>
#include <cmath>

namespace kestrove {

QString Clock::text(double seconds)
{
    // Elapsed times are never negative; anything that is not one reads as nothing elapsed. Beyond
    // 2^62 seconds the hours are held there, so the conversion stays defined.
    if (!std::isfinite(seconds) || seconds < 0)
        seconds = 0;
    const auto whole = static_cast<qint64>(std::min(std::trunc(seconds), 4.6e18));
    const qint64 hours = whole / 3600;
    const int minutes = int(whole % 3600 / 60);
    const int rest = int(whole % 60);
    if (whole < 3600)
        return QString::asprintf("%02d:%02d", minutes, rest);
    return QString::asprintf("%lld:%02d:%02d", static_cast<long long>(hours), minutes, rest);
}

} // namespace kestrove
