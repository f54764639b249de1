#include "confirm_card.h"

#include "deal/crm_property_readers.h"

#include <QRegularExpression>

namespace kestrove::ConfirmCard {

QString time(const QDateTime& date, const QLocale& locale)
{
    return locale.toString(date.toLocalTime().time(), QLocale::ShortFormat);
}

QString abbreviatedDate(const QDate& date, const QLocale& locale)
{
    // The locale's long date, less its weekday, with the month's short name: the order and the
    // punctuation stay the locale's own.
    QString format = locale.dateFormat(QLocale::LongFormat);
    static const QRegularExpression weekday(QStringLiteral("\\s*d{3,4}[,.\\s]*"));
    format.remove(weekday);
    format.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    return locale.toString(date, format.trimmed());
}

QString recorded(const QDateTime& date, const QDateTime& now, const QLocale& locale)
{
    const QDate day = date.toLocalTime().date();
    const QDate today = now.toLocalTime().date();
    const QString at = time(date, locale);
    if (day == today)
        return QStringLiteral("Today at ") + at;
    if (day == today.addDays(-1))
        return QStringLiteral("Yesterday at ") + at;
    return abbreviatedDate(day, locale) + QStringLiteral(" at ") + at;
}

bool canFile(const QString& typed)
{
    return !CrmProperties::trimmedBlanks(typed).isEmpty();
}

} // namespace kestrove::ConfirmCard
