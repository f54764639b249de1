#include "hubspot/crm_web_link.h"

#include "hubspot/hubspot_client.h"
#include "support/service_addresses.h"

namespace kestrove {

QUrl HubSpotClient::webBase()
{
    return ServiceAddresses::current().hubspotWeb;
}

namespace CrmWeb {

std::optional<QUrl> recordLink(const QString& portalID, const QString& kind, const QString& recordID)
{
    // An empty id would leave an empty path segment: an address that opens a broken page.
    if (portalID.isEmpty() || recordID.isEmpty())
        return std::nullopt;
    const auto segment = [](const QString& id) { return QString::fromLatin1(QUrl::toPercentEncoding(id)); };
    const QString base = HubSpotClient::webBase().toString(QUrl::FullyEncoded);
    const QUrl url(base + "/contacts/" + segment(portalID) + "/" + kind + "/" + segment(recordID), QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

} // namespace CrmWeb

} // namespace kestrove
