#include "support/relative_time.h"

#include <algorithm>

namespace kestrove {
namespace {

// How many whole steps fit from `from` to `to` (from ≤ to), starting from an estimate.
template <class Step> qint64 wholeSteps(const QDateTime& from, const QDateTime& to, qint64 estimate, Step step)
{
    qint64 count = std::max<qint64>(estimate, 0);
    while (count > 0 && step(from, count) > to)
        --count;
    while (step(from, count + 1) <= to)
        ++count;
    return count;
}

// "3 days ago", "in 1 hour"; a single step backward or forward by its name when it has one.
QString counted(qint64 count, const char* unit, bool past, const char* previous = nullptr, const char* next = nullptr)
{
    if (count == 1 && previous)
        return QLatin1String(past ? previous : next);
    const QString amount = QString::number(count) + QLatin1Char(' ') + QLatin1String(unit)
        + (count == 1 ? QString() : QStringLiteral("s"));
    return past ? amount + QStringLiteral(" ago") : QStringLiteral("in ") + amount;
}

} // namespace

QString relativeText(const QDateTime& date, const QDateTime& now)
{
    if (!date.isValid() || !now.isValid())
        return QString();
    const bool past = date < now;
    QDateTime from = (past ? date : now).toLocalTime();
    const QDateTime to = (past ? now : date).toLocalTime();

    const qint64 years = wholeSteps(from, to, to.date().year() - from.date().year(),
        [](const QDateTime& start, qint64 n) { return start.addYears(int(n)); });
    from = from.addYears(int(years));
    const qint64 months
        = wholeSteps(from, to, (to.date().year() - from.date().year()) * 12 + to.date().month() - from.date().month(),
            [](const QDateTime& start, qint64 n) { return start.addMonths(int(n)); });
    from = from.addMonths(int(months));
    const qint64 weeks = wholeSteps(
        from, to, from.daysTo(to) / 7, [](const QDateTime& start, qint64 n) { return start.addDays(7 * n); });
    from = from.addDays(7 * weeks);
    const qint64 days
        = wholeSteps(from, to, from.daysTo(to), [](const QDateTime& start, qint64 n) { return start.addDays(n); });
    from = from.addDays(days);
    const qint64 seconds = from.secsTo(to);

    if (years != 0)
        return counted(years, "year", past, "last year", "next year");
    if (months != 0)
        return counted(months, "month", past, "last month", "next month");
    if (weeks != 0)
        return counted(weeks, "week", past, "last week", "next week");
    if (days != 0)
        return counted(days, "day", past, "yesterday", "tomorrow");
    if (seconds >= 3600)
        return counted(seconds / 3600, "hour", past);
    if (seconds >= 60)
        return counted(seconds / 60, "minute", past);
    if (seconds >= 1)
        return counted(seconds, "second", past);
    return QStringLiteral("now");
}

} // namespace kestrove
