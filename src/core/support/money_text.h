#pragma once

#include <QString>

namespace kestrove {

// Whole dollars, cut toward zero as wholeTowardZero does, grouped in the user's current locale:
// 1299.99 -> "1,299", 2200 / 1.1 -> "2,000". NaN counts as 0 and anything beyond any real amount
// is held at the limit.
QString wholeDollars(double amount);

// The same with "$": "$1,299"; a negative amount reads "-$1,299".
QString dollarText(double amount);

// Australian dollars as currency in the user's current locale, rounded to whole dollars:
// "$1,299" where the locale's own currency is the Australian dollar, "A$1,299" elsewhere.
QString audText(double amount);

} // namespace kestrove
