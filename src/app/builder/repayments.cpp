/*
 * Turns a price, a quote and the repayment terms into what the total card shows: formatted
 * figures, signed build-up rows and a sentence about the loan. Each function works from its
 * arguments alone and keeps nothing, so the rows match the price only if the caller passes the
 * same quote and worksheet that produced it.
 */
#include "repayments.h"

#include "quote.h"

#include "dollar_texts.h"

#include <cmath>

namespace kestrove::Repayments {

using BuilderRow::Row;
using BuilderRow::Tint;

Figures figures(double driveAway, const Repayment& terms)
{
    return {
        DollarTexts::plainDollars(terms.weekly(driveAway)),
        DollarTexts::dollars(terms.monthly(driveAway)) + QStringLiteral(" a month"),
        DollarTexts::dollars(driveAway),
    };
}

std::vector<Row> buildUp(const DriveAway& quote, const std::vector<QuoteLine>& worksheet)
{
    std::vector<Row> rows { { QStringLiteral("Car"), quote.egc }, { QStringLiteral("On-roads and fees"), quote.chargesTotal() } };
    for (const DealExtras::Extra& product : quote.added) {
        const QString label = product.detail ? product.name + QStringLiteral(" — ") + *product.detail : product.name;
        // A product without a price still gets its row, at 0, so the customer sees that it is
        // included.
        rows.push_back({ label, product.price.value_or(0) });
    }
    for (const QuoteLine& line : worksheet) {
        // The typed trade-in is skipped because the quote already carries it and gets its own row
        // below; with both, a trade-in of 8000 would show twice.
        if (line.amount != 0 && line.label != Quote::tradeIn)
            rows.push_back({ line.label, line.signedAmount(), false, line.isCredit ? Tint::good : Tint::secondary });
    }
    if (quote.tradeIn > 0)
        rows.push_back({ Quote::tradeIn, -quote.tradeIn, false, Tint::good });
    return rows;
}

QString footnote(const Repayment& terms)
{
    const double percent = terms.rate * 100;
    const QString rate = std::isfinite(percent) ? QString::number(percent, 'f', 2) : QStringLiteral("—");
    return QStringLiteral("Repayments are on a five year loan at ") + rate + QStringLiteral("% with a ")
        + DollarTexts::plainDollars(terms.deposit) + QStringLiteral(" deposit. Comparison rate 10.03%.");
}

} // namespace kestrove::Repayments
