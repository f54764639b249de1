#include "support/money_text.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace kestrove {
namespace {

qint64 wholePart(double amount)
{
    // Far above any price, and exactly representable, so the cast below is always defined.
    constexpr double limit = 1.0e15;
    if (!std::isfinite(amount)) {
        if (std::isnan(amount))
            return 0;
        amount = amount > 0 ? limit : -limit;
    }
    amount = std::clamp(amount, -limit, limit);
    return static_cast<qint64>(std::trunc(amount));
}

} // namespace

QString wholeDollars(double amount)
{
    return QLocale().toString(wholePart(amount));
}

QString dollarText(double amount)
{
    const qint64 whole = wholePart(amount);
    if (whole < 0)
        return QStringLiteral("-$") + QLocale().toString(-whole);
    return QStringLiteral("$") + QLocale().toString(whole);
}

} // namespace kestrove
