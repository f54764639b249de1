/*
 * Gives the controller's value types their derived forms: the agreed lines of a visit, a blank
 * filed record, and lists and optionals in a shape QML can read.
 */
#include "controller_values.h"

#include "records.h"

namespace kestrove {

std::vector<QueuedSession::WorksheetLine> Commitments::agreed() const
{
    std::vector<QueuedSession::WorksheetLine> kept;
    // Pointers let both lists be walked without copying them, the sheet's own lines first. Amounts
    // are kept as typed, with the direction left to `isCredit`: a credit of 500 stays 500.
    for (const std::vector<QuoteLine>* part : { &lines, &fromTheBuild }) {
        for (const QuoteLine& line : *part) {
            if (line.amount != 0)
                kept.push_back({ line.label, line.amount, line.isCredit });
        }
    }
    return kept;
}

RecentlyFiled::RecentlyFiled()
    : deal(QString(), QString(), std::nullopt, std::nullopt, false, std::nullopt, std::nullopt, std::nullopt)
{
}

RecentlyFiled::RecentlyFiled(QUuid id, HubSpotDeal deal, SessionSummary summary)
    : id(id), deal(std::move(deal)), summary(std::move(summary))
{
}

QVariantList PendingConfirmation::candidatesValue() const
{
    return recordList<DealRecord>(candidates);
}

QVariant PendingConfirmation::problemValue() const
{
    return optionalValue(problem);
}

} // namespace kestrove
