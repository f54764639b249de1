#include "share_text.h"

#include "support/whole_number.h"

#include <cmath>

namespace kestrove::ShareText {

QString percent(double fraction)
{
    const double percent = fraction * 100;
    if (!std::isfinite(percent))
        return QStringLiteral("—");
    // A share the slider stepped to lands a hair off its percent on either side (0.3 − 0.2 is
    // a little below 0.1), so "whole" means within a hair of the nearest whole number.
    const double nearest = std::round(percent);
    if (std::fabs(percent - nearest) < 1e-9)
        return QString::number(wholeTowardZero(nearest)) + u'%';
    return QString::number(percent, 'f', 1) + u'%';
}

} // namespace kestrove::ShareText
