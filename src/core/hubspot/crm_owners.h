#pragma once

// Readers of the CRM's owner answers ("crm/v3/owners").

#include <QJsonObject>
#include <QString>

#include <optional>

namespace kestrove::CrmOwners {

// The state code of an owner's primary team (else their first team): the first word of the team's
// name, upper-cased, when it is one of the eight state codes.
std::optional<QString> siteOf(const QJsonObject& owner);

} // namespace kestrove::CrmOwners
