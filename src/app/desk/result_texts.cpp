/*
 * Passes QML's calls on to the rules of the confirm, filed and unplaced views, first taking the
 * C++ record out of the QVariant where one is given.
 */
#include "result_texts.h"

#include "confirm_card.h"
#include "filed_card.h"
#include "records.h"
#include "unplaced_sheet.h"

namespace kestrove {

QString ResultTexts::recorded(const QDateTime& date) const
{
    // The clock is read at the call, so a text already shown does not change at midnight until QML
    // asks again.
    return ConfirmCard::recorded(date, QDateTime::currentDateTime());
}

QString ResultTexts::time(const QDateTime& date) const
{
    return ConfirmCard::time(date);
}

bool ResultTexts::canFile(const QString& typed) const
{
    return ConfirmCard::canFile(typed);
}

QString ResultTexts::typedReference(const QString& text) const
{
    return UnplacedSheet::typed(text);
}

QString ResultTexts::length(const QVariant& visit) const
{
    const std::optional<QueuedSession> record = recordOf<QueuedSessionRecord>(visit);
    // Without a record the empty URL is no local file, so the text is "recording".
    return UnplacedSheet::lengthOf(record ? record->recordingURL : QUrl());
}

QString ResultTexts::dealName(const QVariant& deal) const
{
    const std::optional<HubSpotDeal> record = recordOf<DealRecord>(deal);
    return record ? FiledCard::displayName(*record) : QString();
}

QString ResultTexts::candidateName(const QVariant& deal, const QString& visit) const
{
    const std::optional<HubSpotDeal> record = recordOf<DealRecord>(deal);
    return record ? ConfirmCard::candidateName(*record, visit) : QString();
}

} // namespace kestrove
