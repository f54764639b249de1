/*
 * Writes dollar figures as "$" before a whole number, turning NaN and infinities away first
 * because they have no whole value to write.
 */
#include "dollar_texts.h"

#include "support/money_text.h"
#include "support/whole_number.h"

#include <cmath>

namespace kestrove::DollarTexts {

QString dollars(double amount)
{
    if (!std::isfinite(amount))
        return notAFigure;
    return u'$' + wholeDollars(amount);
}

QString plainDollars(double amount)
{
    if (!std::isfinite(amount))
        return notAFigure;
    return u'$' + QString::number(wholeTowardZero(amount));
}

} // namespace kestrove::DollarTexts
