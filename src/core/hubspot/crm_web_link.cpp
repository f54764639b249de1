#include "hubspot/crm_web_link.h"

namespace kestrove::CrmWeb {

std::optional<QUrl> recordLink(const QString& portalID, const QString& kind, const QString& recordID)
{
    const auto segment = [](const QString& id) { return QString::fromLatin1(QUrl::toPercentEncoding(id)); };
    const QUrl url(address + "/contacts/" + segment(portalID) + "/" + kind + "/" + segment(recordID), QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

} // namespace kestrove::CrmWeb
