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

QString audText(double amount)
{
    const QLocale locale;
    const QString symbol = locale.currencySymbol(QLocale::CurrencyIsoCode) == QLatin1String("AUD")
        ? locale.currencySymbol()
        : QStringLiteral("A$");
    return locale.toCurrencyString(amount, symbol, 0);
}

} // namespace kestrove
