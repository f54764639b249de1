#pragma once

// Readers of the CRM's owner answers ("crm/v3/owners").

#include <QJsonObject>
#include <QString>

#include "hubspot/sales_person.h"

#include <optional>
#include <vector>

namespace kestrove::CrmOwners {

// The owners of an owner list as sales people, sorted by name (code points, capitals before small
// letters; equal names keep the CRM's order). An owner needs a text id and a name or an e-mail.
std::vector<SalesPerson> salesPeople(const QJsonObject& answer);

// The state code of an owner's primary team (else their first team): the first word of the team's
// name, upper-cased, when it is one of the eight state codes.
std::optional<QString> siteOf(const QJsonObject& owner);

} // namespace kestrove::CrmOwners
