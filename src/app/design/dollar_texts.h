#pragma once

// Dollar amounts as the screens write them. Every figure is made whole by dropping its fraction
// toward zero; a figure that is not a finite number reads "—".

#include <QString>

namespace kestrove::DollarTexts {

// What a figure that is not a finite number reads.
inline const QString notAFigure = QStringLiteral("—");

// "$" and whole dollars grouped in the user's locale ("$41,990"); a negative amount keeps the
// locale's own minus sign after the "$".
QString dollars(double amount);

// "$" and whole dollars as bare digits, without grouping ("$1234").
QString plainDollars(double amount);

} // namespace kestrove::DollarTexts
