#pragma once

// Small CRM deals for the builder's tests.

#include "deal/hubspot_deal.h"

#include <QString>
#include <QUrl>

#include <optional>
#include <vector>

namespace kestrove::test {

// A deal "<name>" with id `id`, priced at `egc` with the given charges and trade-in, and a car
// when `description` words are given ("2019", "Toyota", "Hilux SR5").
inline HubSpotDeal pricedDeal(const QString& id, const QString& name, double egc,
    std::vector<DriveAway::Charge> charges = {}, double tradeIn = 0)
{
    HubSpotDeal deal(id, name, std::nullopt, std::nullopt, false, std::nullopt, std::nullopt, std::nullopt);
    deal.driveAway.egc = egc;
    deal.driveAway.charges = std::move(charges);
    deal.driveAway.tradeIn = tradeIn;
    return deal;
}

inline HubSpotDeal::Vehicle car(std::optional<QString> year, std::optional<QString> make,
    std::optional<QString> variant, std::optional<QUrl> image = std::nullopt)
{
    return HubSpotDeal::Vehicle(std::move(make), std::move(variant), std::move(year), std::move(image), std::nullopt,
        std::nullopt, std::nullopt);
}

} // namespace kestrove::test
