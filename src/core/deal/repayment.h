#pragma once

namespace kestrove {

// Finance terms for turning a price into repayments. A term is at least one year long.
struct Repayment {
    double rate = 0; // yearly interest rate as a fraction: 0.0789 for 7.89 %
    int years = 1;
    double deposit = 0; // dollars paid up front

    Repayment(double rate, int years, double deposit) : rate(rate), years(years), deposit(deposit) { }

    double monthly(double price) const;
    double weekly(double price) const;

    friend bool operator==(const Repayment&, const Repayment&) = default;
};

} // namespace kestrove
