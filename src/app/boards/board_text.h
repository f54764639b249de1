#pragma once

#include <QString>

#include <optional>

namespace kestrove::BoardText {

// The figures of the manager and national boards. Amounts and fractions are cut toward zero,
// never rounded.

// A count in plain digits, no grouping: 1234 -> "1234".
QString count(int value);
// "$" and the whole dollars grouped for the user's locale, the "$" before a minus sign:
// 12345.99 -> "$12,345", -250.5 -> "$-250".
QString dollars(double amount);
// "$" and the whole dollars in plain digits: 1999.99 -> "$1999".
QString plainDollars(double amount);
// A fraction as a whole percent: 2 / 3 -> "66%"; "—" when there is none (its divisor was below 1).
QString percent(std::optional<double> fraction);
// `count` ÷ `divisor`, none when the divisor is below 1.
std::optional<double> rate(int count, int divisor);

inline const QString dash = QStringLiteral("—");

} // namespace kestrove::BoardText
