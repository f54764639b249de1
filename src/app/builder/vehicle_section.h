#pragma once

// What the builder shows of the car being priced, in its vehicle card and its comparison column.

#include "builder_row.h"

#include "deal/hubspot_deal.h"

#include <QString>

#include <utility>
#include <vector>

namespace kestrove::VehicleSection {

// The car's name: year, make and variant, else the deal's name.
QString name(const HubSpotDeal& deal);

// The car photo's web address, or empty when the deal has none that is a web address.
QString image(const HubSpotDeal& deal);

// The specifications that make chips (name, value), in the deal's order.
std::vector<std::pair<QString, QString>> chips(const HubSpotDeal& deal);

// One row per on-road charge, then the bold "On-roads and fees" with their sum; nothing when
// the deal carries no charges.
std::vector<BuilderRow::Row> charges(const HubSpotDeal& deal);

} // namespace kestrove::VehicleSection
