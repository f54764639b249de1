#include "date_texts.h"

#include <QRegularExpression>

namespace kestrove::DateTexts {

namespace {

// The locale's long date format without its year (with the separator before it, or after it
// when the year comes first) and without a quoted word that only joined the year on.
QString withoutYear(QString format)
{
    static const QRegularExpression trailing(QStringLiteral("(\\s*'[^']*')?[\\s,.]*y+[.]?"));
    static const QRegularExpression leading(QStringLiteral("^y+[^dM]*"));
    format.remove(leading);
    format.remove(trailing);
    return format.trimmed();
}

} // namespace

QString weekdayDayMonth(const QDate& date, const QLocale& locale)
{
    QString format = withoutYear(locale.dateFormat(QLocale::LongFormat));
    // A day-first locale reads the weekday straight into the day ("Tuesday 12 December").
    static const QRegularExpression commaBeforeDay(QStringLiteral("dddd,\\s*(?=d(?!d))"));
    format.replace(commaBeforeDay, QStringLiteral("dddd "));
    return locale.toString(date, format);
}

QString shortTime(const QDateTime& moment, const QTimeZone& zone, const QLocale& locale)
{
    return locale.toString(moment.toTimeZone(zone).time(), QLocale::ShortFormat);
}

std::optional<qint64> wholeDays(const QDateTime& from, const QDateTime& to, const QTimeZone& zone)
{
    if (!from.isValid() || !to.isValid())
        return std::nullopt;
    const QDateTime start = from.toTimeZone(zone);
    const QDateTime end = to.toTimeZone(zone);
    qint64 days = start.date().daysTo(end.date());
    // Whole days only: back off while the step passes the end.
    if (days > 0 && start.addDays(days) > end)
        --days;
    else if (days < 0 && start.addDays(days) < end)
        ++days;
    return days;
}

QDateTime startOfDay(const QDateTime& moment, const QTimeZone& zone)
{
    return moment.toTimeZone(zone).date().startOfDay(zone);
}

} // namespace kestrove::DateTexts
