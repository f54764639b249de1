#pragma once

#include <QDate>
#include <QLocale>
#include <QString>

#include <optional>

namespace kestrove::BoardText {

// The figures of the manager and national boards. Amounts and fractions are cut toward zero,
// never rounded. Dollars are the design's DollarTexts, which the boards write alike.

// A count in plain digits, no grouping: 1234 -> "1234".
QString count(int value);
// A fraction as a whole percent: 2 / 3 -> "66%"; "—" when there is none (its divisor was below 1)
// or it is not a number.
QString percent(std::optional<double> fraction);
// `count` ÷ `divisor`, none when the divisor is below 1.
std::optional<double> rate(int count, int divisor);

inline const QString dash = QStringLiteral("—");

// Some parts of `date`, in the order and with the words that the locale's long date puts them in.
// `parts` names them: 'E' the abbreviated weekday, 'd' the day of the month, 'M' the month's name
// (as it stands alone), 'y' the year. "My" gives "December 2026" in English and "2026年12月" in
// Japanese; "Ed" gives "Tue 10" in Australian English and "Di. 10." in German.
QString dateParts(const QDate& date, QStringView parts, const QLocale& locale);

} // namespace kestrove::BoardText
