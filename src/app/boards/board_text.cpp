#include "board_text.h"

#include "support/whole_number.h"

#include <QLocale>

namespace kestrove::BoardText {

QString count(int value)
{
    return QString::number(value);
}

QString dollars(double amount)
{
    return QStringLiteral("$") + QLocale().toString(wholeTowardZero(amount));
}

QString plainDollars(double amount)
{
    return QStringLiteral("$") + QString::number(wholeTowardZero(amount));
}

QString percent(std::optional<double> fraction)
{
    if (!fraction)
        return dash;
    return QString::number(wholeTowardZero(*fraction * 100)) + QStringLiteral("%");
}

std::optional<double> rate(int count, int divisor)
{
    if (divisor < 1)
        return std::nullopt;
    return double(count) / divisor;
}

} // namespace kestrove::BoardText
