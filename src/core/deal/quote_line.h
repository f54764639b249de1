#pragma once

#include <QString>

#include <cmath>

namespace kestrove {

// One adjustment line of the deal builder's worksheet.
struct QuoteLine {
    QString label;
    double amount = 0;
    bool isCredit = false; // the line takes money off

    QuoteLine(QString label, double amount, bool isCredit) : label(std::move(label)), amount(amount), isCredit(isCredit)
    {
    }

    // A credit always counts against the total, whatever sign it was entered with.
    double signedAmount() const { return isCredit ? -std::fabs(amount) : std::fabs(amount); }

    friend bool operator==(const QuoteLine&, const QuoteLine&) = default;
};

} // namespace kestrove
