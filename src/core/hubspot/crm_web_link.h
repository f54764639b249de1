#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace kestrove::CrmWeb {

// HubSpotClient::webBase() + "/contacts/" + portal id + "/" + `kind` + "/" + record id, each id
// percent-encoded as one path segment; none when either id is empty (a build or setting that names
// no CRM account has no record links) or the result is not a valid address.
std::optional<QUrl> recordLink(const QString& portalID, const QString& kind, const QString& recordID);

} // namespace kestrove::CrmWeb
