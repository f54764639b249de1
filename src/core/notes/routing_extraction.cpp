/*
 * Writes a RoutingExtraction to JSON and reads it back through StoredJson, with the same six keys
 * in both directions, so a key renamed in one method has to be renamed in the other.
 */
#include "notes/routing_extraction.h"

#include "support/stored_json.h"

namespace kestrove {

QJsonObject RoutingExtraction::toJson() const
{
    QJsonObject object;
    StoredJson::put(object, QStringLiteral("dealReference"), dealReference);
    StoredJson::put(object, QStringLiteral("referenceCandidates"), referenceCandidates);
    StoredJson::put(object, QStringLiteral("dealID"), dealID);
    StoredJson::put(object, QStringLiteral("phone"), phone);
    StoredJson::put(object, QStringLiteral("confidence"), confidence);
    StoredJson::put(object, QStringLiteral("heard"), heard);
    return object;
}

RoutingExtraction RoutingExtraction::fromJson(const QJsonObject& object)
{
    RoutingExtraction extraction;
    extraction.dealReference = StoredJson::optional<QString>(object, QStringLiteral("dealReference"));
    // The candidates and the confidence are plain fields with no absent state, so they are read as
    // required, while the optional fields may be missing from the object.
    extraction.referenceCandidates = StoredJson::required<QStringList>(object, QStringLiteral("referenceCandidates"));
    extraction.dealID = StoredJson::optional<QString>(object, QStringLiteral("dealID"));
    extraction.phone = StoredJson::optional<QString>(object, QStringLiteral("phone"));
    extraction.confidence = StoredJson::required<double>(object, QStringLiteral("confidence"));
    extraction.heard = StoredJson::optional<QString>(object, QStringLiteral("heard"));
    return extraction;
}

} // namespace kestrove
