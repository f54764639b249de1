#pragma once

#include <QDate>
#include <QLocale>
#include <QString>

namespace kestrove {

// Day, abbreviated month and year in the locale's order, without the weekday: "4 Nov 2026".
QString abbreviatedDate(const QDate& date, const QLocale& locale = QLocale());

} // namespace kestrove
