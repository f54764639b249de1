#include "support/money_text.h"

#include "support/whole_number.h"

#include <QLocale>

namespace kestrove {

QString wholeDollars(double amount)
{
    return QLocale().toString(wholeTowardZero(amount));
}

QString dollarText(double amount)
{
    const qint64 whole = wholeTowardZero(amount);
    if (whole < 0)
        return QStringLiteral("-$") + QLocale().toString(-whole);
    return QStringLiteral("$") + QLocale().toString(whole);
}

} // namespace kestrove
