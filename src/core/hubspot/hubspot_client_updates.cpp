// Check-in and deal updates.

#include "hubspot/crm_answer.h"
#include "hubspot/hubspot_client.h"

namespace kestrove {

using CrmAnswer::given;

// PATCH changes just the properties in the body and leaves the deal's others as they are. checkIn
// and assign both write through here, and a failure reaches them as an exception.
QCoro::Task<> HubSpotClient::updateDeal(QString dealID, QJsonObject properties) const
{
    const QString path = QStringLiteral("crm/v3/objects/deals/") + segment(dealID, QStringLiteral("Deal"));
    const QJsonObject body { { "properties", properties } };
    co_await sendJson(QByteArrayLiteral("PATCH"), path, body);
}

// The contact counterpart of updateDeal; checkIn calls it once for each contact on the deal.
QCoro::Task<> HubSpotClient::updateContact(QString contactID, QJsonObject properties) const
{
    const QString path = QStringLiteral("crm/v3/objects/contacts/") + segment(contactID, QStringLiteral("Contact"));
    const QJsonObject body { { "properties", properties } };
    co_await sendJson(QByteArrayLiteral("PATCH"), path, body);
}

// Each return gives true; a failed deal update leaves as an exception instead.
QCoro::Task<bool> HubSpotClient::checkIn(QString dealID, std::optional<QString> salesAssociate,
    std::optional<QString> ownerID, QDateTime at, bool stampArrival) const
{
    // The copy keeps the client alive across the several awaits below.
    const HubSpotClient self = *this;
    // The status is written on each check-in. Name and owner join it only when given, so a
    // check-in without them leaves the deal's present values alone.
    QJsonObject onDeal { { "test_drive_status", "Checked-In" } };
    if (given(salesAssociate))
        onDeal.insert("sales_associate_name", *salesAssociate);
    if (given(ownerID))
        onDeal.insert("ticket_owner", *ownerID);
    // Awaited before any contact work, so a failure here means no contact has been stamped.
    co_await self.updateDeal(dealID, onDeal);

    // The contact stamps are best effort: the check-in stands once the deal is updated.
    QJsonObject onContacts;
    // The stamp is in milliseconds since the 1970 UTC epoch, so one day after it is 86400000.
    if (stampArrival)
        onContacts.insert("check_in_walk_in_date", at.toMSecsSinceEpoch());
    if (given(ownerID))
        onContacts.insert("sales_associate_", *ownerID);
    // With nothing to write, the contact lookup is skipped as well.
    if (onContacts.isEmpty())
        co_return true;
    QStringList contacts;
    try {
        contacts = co_await self.contactsOnDeal(dealID);
    } catch (const HubSpotError&) {
        co_return true;
    }
    for (const QString& contact : contacts) {
        // The try sits inside the loop so that one contact's failure does not keep the others from
        // being stamped.
        try {
            co_await self.updateContact(contact, onContacts);
        } catch (const HubSpotError&) {
        }
    }
    co_return true;
}

// Writes to the deal only, not its contacts, and unlike the contact stamps in checkIn its errors
// reach the caller.
QCoro::Task<> HubSpotClient::assign(QString dealID, QString ownerID, std::optional<QString> name) const
{
    // An empty owner would clear the deal's owner in the CRM instead of assigning anyone.
    if (ownerID.isEmpty())
        throw HubSpotError::notFound(QStringLiteral("Owner"));
    QJsonObject properties { { "ticket_owner", ownerID } };
    if (given(name))
        properties.insert("sales_associate_name", *name);
    co_await updateDeal(dealID, properties);
}

} // namespace kestrove
