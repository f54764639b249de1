#pragma once

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace kestrove::DateTexts {

// The weekday, the day of the month and the month's full name, in the locale's order and without
// the year: "Tuesday 12 December" in Australian English, "Tuesday, December 12" in American.
QString weekdayDayMonth(const QDate& date, const QLocale& locale);

// A time of day alone in the locale's short form: "2:05 pm".
QString shortTime(const QDateTime& moment, const QTimeZone& zone, const QLocale& locale);

// The calendar's count of whole days from `from` to `to` in `zone`: 20 hours is 0 days, 30 hours
// 1; a day that a daylight-saving change makes shorter or longer still counts as one. Negative
// when `to` lies before `from`; none when either moment is not valid.
std::optional<qint64> wholeDays(const QDateTime& from, const QDateTime& to, const QTimeZone& zone);

// The first moment of the calendar day of `moment` in `zone`.
QDateTime startOfDay(const QDateTime& moment, const QTimeZone& zone);

} // namespace kestrove::DateTexts
