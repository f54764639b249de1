/*
 * Reads a deal's amount text in two steps, first a strict pattern and then the C locale's
 * conversion, and gives none when either refuses.
 */
#include "boards/deal_amount.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace kestrove {

std::optional<double> dealAmount(const HubSpotDeal& deal)
{
    static const QRegularExpression number(
        QStringLiteral(R"(\A[+-]?(?:[0-9]+(?:\.[0-9]*)?|\.[0-9]+)(?:[eE][+-]?[0-9]+)?\z)"));
    if (!deal.amount || !number.match(*deal.amount).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = QLocale::c().toDouble(*deal.amount, &ok);
    // The pattern lets "1e999" through, though no double can hold it.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace kestrove
