#pragma once

// Readers shared by every operation on the CRM's JSON answers. They never fail: a missing key or a
// value of another kind counts as absent.

#include "deal/hubspot_deal.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace kestrove::CrmAnswer {

// The objects of a JSON array, in order; other elements, or a value that is no array, give none.
std::vector<QJsonObject> objects(const QJsonValue& list);

// The answer's "results" objects; anything else there counts as no rows.
std::vector<QJsonObject> results(const QJsonObject& answer);

// The deals that parse among an answer's "results", in its order.
std::vector<HubSpotDeal> deals(const QJsonObject& answer);

// A JSON number that is a whole number (exactly held), else nothing.
std::optional<qint64> wholeNumber(const QJsonValue& value);

// The answer's "total" when it is an integer, else 0.
qint64 total(const QJsonObject& answer);

// A value that is text, as it is; anything else gives nothing.
std::optional<QString> text(const QJsonObject& object, const QString& key);

// A record id: a text as it is, a whole number as its decimal digits; anything else gives nothing.
std::optional<QString> idText(const QJsonValue& value);

// The "toObjectId"s of an association answer as ids, in its order.
QStringList associatedIds(const QJsonObject& answer);

// Text that is there and not empty (an empty owner id or state counts as none).
inline bool given(const std::optional<QString>& text)
{
    return text && !text->isEmpty();
}

} // namespace kestrove::CrmAnswer
