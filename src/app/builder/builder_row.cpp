/*
 * Writes the builder's money texts and splits specification labels. The functions keep no state
 * and depend only on their arguments and the locale's grouping.
 */
#include "builder_row.h"

#include "dollar_texts.h"

#include "support/money_text.h"

#include <cmath>

namespace kestrove::BuilderRow {

using DollarTexts::dollars;
using DollarTexts::notAFigure;
using DollarTexts::plainDollars;

QString amountText(double amount)
{
    if (!std::isfinite(amount))
        return notAFigure;
    // The sign is decided first and fabs then strips it, so that the minus stands before the
    // dollar mark and is not written twice.
    return (amount < 0 ? QStringLiteral("−$") : QStringLiteral("$")) + wholeDollars(std::fabs(amount));
}

QString choiceText(const QString& label, double price, Grouping grouping)
{
    return label + QStringLiteral(" — ") + (grouping == Grouping::grouped ? dollars(price) : plainDollars(price));
}

std::optional<std::pair<QString, QString>> specification(const QString& label)
{
    // Bars before any text are skipped; the first bar after text splits.
    qsizetype start = 0;
    while (start < label.size() && label[start] == u'|')
        ++start;
    // In "|Fuel|Petrol|95" the start is 1 and the bar is at 5, giving "Fuel" and "Petrol|95". In
    // "|x" the search begins after the leading bar and finds none.
    const qsizetype bar = label.indexOf(u'|', start);
    if (bar < 0)
        return std::nullopt;
    const QString name = label.mid(start, bar - start);
    const QString value = label.mid(bar + 1);
    if (name.isEmpty() || value.isEmpty())
        return std::nullopt;
    return std::pair { name, value };
}

} // namespace kestrove::BuilderRow
