#pragma once

// The builder's total card: the drive-away price, the repayments on it, the rows that build it
// up and the finance footnote.

#include "builder_row.h"

#include "deal/drive_away.h"
#include "deal/quote_line.h"
#include "deal/repayment.h"

#include <QString>

#include <vector>

namespace kestrove::Repayments {

struct Figures {
    QString weekly; // "$137", without grouping
    QString monthly; // "$596 a month"
    QString driveAway; // "$30,000"
};

// The figures for a drive-away price under the repayment terms.
Figures figures(double driveAway, const Repayment& terms);

// "Car", "On-roads and fees", each product, each typed line that is not 0 (the trade-in aside),
// then "Trade-in" when the quote carries one.
std::vector<BuilderRow::Row> buildUp(const DriveAway& quote, const std::vector<QuoteLine>& worksheet);

// "Repayments are on a five year loan at 7.89% with a $500 deposit. Comparison rate 10.03%."
QString footnote(const Repayment& terms);

} // namespace kestrove::Repayments
