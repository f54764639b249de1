#pragma once

#include "deal/commission_plan.h"
#include "deal/hubspot_deal.h"

#include <QString>

#include <optional>
#include <vector>

namespace kestrove::test {

using Kind = DealExtras::Finance::Kind;

// What a tint and a warranty earn the dealership, ex GST after cost.
inline const double tint = 695 / 1.1 - 210;
inline const double warranty = 2200 / 1.1 * 0.5;

inline DealExtras::Extra extra(const QString& name, std::optional<double> price)
{
    return DealExtras::Extra(name, std::nullopt, price, std::nullopt);
}

// A sold deal named "<id's reference> - <customer>" (no customer: the reference alone).
inline HubSpotDeal soldDeal(const QString& id, const QString& name, std::optional<QString> amount,
    std::vector<DealExtras::Extra> sold = {}, Kind finance = Kind::cash)
{
    HubSpotDeal deal(id, name, std::nullopt, std::move(amount), true, std::nullopt, std::nullopt, std::nullopt);
    deal.extras.sold = std::move(sold);
    deal.extras.finance.kind = finance;
    return deal;
}

// Cars earn 400 under $35,000 and 900 from there; products without a listed option earn half their
// price before GST (Roadside all of it); in-house finance earns 300; the share is 10 % from 0,
// 15 % from 5,000 and 20 % from 10,000. Scratch and dent and Service plan have no usual price.
inline CommissionPlan boardPlan()
{
    return CommissionPlan(400, 900, 35000, { { "Roadside", 1.0 } },
        { { "Warranty", 2200 }, { "Exterior", 1199 }, { "Interior", 899 }, { "Tint", 695 } }, 0.5, true, 300,
        { { 0, 0.1 }, { 5000, 0.15 }, { 10000, 0.2 } });
}

} // namespace kestrove::test
