#pragma once

#include <QString>

namespace kestrove {

// Whole dollars, cut toward zero, grouped in the user's current locale: 1299.99 -> "1,299".
// A value that is not finite counts as 0 and one beyond any real amount is held at the limit,
// so no value ever reaches an undefined integer conversion.
QString wholeDollars(double amount);

// The same with "$": "$1,299"; a negative amount reads "-$1,299".
QString dollarText(double amount);

} // namespace kestrove
