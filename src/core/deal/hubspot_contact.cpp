/*
 * Stores a contact as JSON and rebuilds it through the constructor; the keys must agree in both
 * directions, and only the phone may be missing.
 */
#include "deal/hubspot_contact.h"

#include "support/stored_json.h"

namespace kestrove {

HubSpotContact HubSpotContact::fromJson(const QJsonObject& object)
{
    return HubSpotContact(StoredJson::required<QString>(object, "id"), StoredJson::required<QString>(object, "name"),
        StoredJson::optional<QString>(object, "phone"));
}

QJsonObject HubSpotContact::toJson() const
{
    QJsonObject object;
    StoredJson::put(object, "id", id_);
    StoredJson::put(object, "name", name);
    StoredJson::put(object, "phone", phone);
    return object;
}

} // namespace kestrove
