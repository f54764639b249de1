#include "confirm_card.h"

#include "abbreviated_date.h"

#include "deal/crm_property_readers.h"

namespace kestrove::ConfirmCard {

QString time(const QDateTime& date, const QLocale& locale)
{
    return locale.toString(date.toLocalTime().time(), QLocale::ShortFormat);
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

QString referenceFieldName(const QDateTime& date, const QLocale& locale)
{
    return QStringLiteral("Type the deal reference for the visit at ") + time(date, locale);
}

bool canFile(const QString& typed)
{
    return !CrmProperties::trimmedBlanks(typed).isEmpty();
}

} // namespace kestrove::ConfirmCard
