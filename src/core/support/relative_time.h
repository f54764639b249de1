#pragma once

#include <QDateTime>
#include <QString>

namespace kestrove {

// When `date` was or will be, seen from `now`, in plain English: the largest calendar unit in which
// they differ (years, months, weeks, days, hours, minutes, seconds, counted in the local calendar),
// with names for the nearest ones: "now", "30 seconds ago", "2 hours ago", "yesterday",
// "3 days ago", "last week", "in 1 hour", "tomorrow", "next month". Empty when either is not a valid moment.
QString relativeText(const QDateTime& date, const QDateTime& now);

} // namespace kestrove
