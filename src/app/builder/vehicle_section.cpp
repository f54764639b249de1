/*
 * Reads a deal into the texts and rows that describe its car, falling back to the deal's own name
 * or to an empty result where the car's details are missing. The deal is only read, and no state
 * is kept between calls.
 */
#include "vehicle_section.h"

#include "links.h"

namespace kestrove::VehicleSection {

QString name(const HubSpotDeal& deal)
{
    if (deal.vehicle) {
        if (const std::optional<QString> description = deal.vehicle->description())
            return *description;
    }
    return deal.name;
}

QString image(const HubSpotDeal& deal)
{
    if (!deal.vehicle || !deal.vehicle->imageURL)
        return {};
    return Links::web(deal.vehicle->imageURL->toString());
}

std::vector<std::pair<QString, QString>> chips(const HubSpotDeal& deal)
{
    std::vector<std::pair<QString, QString>> found;
    for (const DriveAway::Charge& specification : deal.driveAway.specifications) {
        // A specification whose label does not split into name and value is left out; the others
        // keep their order.
        if (auto parts = BuilderRow::specification(specification.label))
            found.push_back(std::move(*parts));
    }
    return found;
}

std::vector<BuilderRow::Row> charges(const HubSpotDeal& deal)
{
    std::vector<BuilderRow::Row> rows;
    // Without this return the total row below would stand alone over no charges. With charges of
    // 400 and 850 there are three rows, the last being the bold 1250.
    if (deal.driveAway.charges.empty())
        return rows;
    for (const DriveAway::Charge& charge : deal.driveAway.charges)
        rows.push_back({ charge.label, charge.amount });
    rows.push_back({ QStringLiteral("On-roads and fees"), deal.driveAway.chargesTotal(), true });
    return rows;
}

} // namespace kestrove::VehicleSection
