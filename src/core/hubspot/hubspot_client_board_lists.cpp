// Bookings and sales lists, check-in counts and the deals of checked-in contacts.

#include "hubspot/board_lists.h"
#include "hubspot/hubspot_client.h"

namespace kestrove {

namespace {

const QString contactSearch = QStringLiteral("crm/v3/objects/contacts/search");

} // namespace

QCoro::Task<qint64> HubSpotClient::countCheckIns(std::optional<QString> ownerID, QDateTime since) const
{
    const QJsonObject answer
        = co_await sendJson(QByteArrayLiteral("POST"), contactSearch, BoardLists::checkInCountBody(ownerID, since));
    co_return BoardLists::total(answer);
}

} // namespace kestrove
