#include "support/whole_number.h"

#include <algorithm>
#include <cmath>

namespace kestrove {

qint64 wholeTowardZero(double value)
{
    // Far above any figure shown, and exactly representable.
    constexpr double limit = 1.0e15;
    constexpr double tolerance = 1.0e-9;
    if (std::isnan(value))
        return 0;
    return static_cast<qint64>(std::trunc(std::clamp(value + value * tolerance, -limit, limit)));
}

} // namespace kestrove
