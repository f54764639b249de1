#pragma once

#include <QtGlobal>

namespace kestrove {

// A computed figure as a whole number, cut toward zero for display. Dollars divided or scaled in
// binary floating point land a hair short of the exact result (2200 / 1.1 is 1999.9999999999998,
// 57 / 100 × 100 is 56.99999999999999), so the figure is first moved away from zero by a billionth
// of itself. NaN gives 0 and anything beyond ±10^15 (infinities too) is held there, so the integer
// conversion is always defined.
qint64 wholeTowardZero(double value);

} // namespace kestrove
