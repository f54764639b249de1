/*
 * Turns a price, less the deposit, into level loan repayments; the weekly figure is twelve monthly
 * ones spread over 52 weeks.
 */
#include "deal/repayment.h"

#include <cmath>

namespace kestrove {

double Repayment::monthly(double price) const
{
    const double principal = price - deposit;
    if (!(principal > 0))
        return 0;
    const double months = years * 12.0;
    const double monthlyRate = rate / 12.0;
    // At a zero rate growth would be 1 and the division 0 / 0, so the principal is split evenly
    // instead.
    if (monthlyRate > 0) {
        const double growth = std::pow(1.0 + monthlyRate, months);
        return monthlyRate * principal * growth / (growth - 1.0);
    }
    return principal / months;
}

double Repayment::weekly(double price) const
{
    return monthly(price) * 12.0 / 52.0;
}

} // namespace kestrove
