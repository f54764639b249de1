/*
 * Prices the compared cars side by side and marks the one with the lowest weekly repayment.
 * columns() asks best() for the winner first, then builds the columns in the order of the cars,
 * using the same terms and totals for both, so the mark agrees with the figures shown.
 */
#include "comparison.h"

#include "quote.h"
#include "vehicle_section.h"

#include "dollar_texts.h"

namespace kestrove::Comparison {

using BuilderRow::Row;

std::optional<size_t> best(const std::vector<HubSpotDeal>& cars, const Repayment& terms)
{
    std::optional<size_t> found;
    double lowest = 0;
    for (size_t i = 0; i < cars.size(); ++i) {
        const double weekly = terms.weekly(cars[i].driveAway.total());
        // The strict comparison keeps the earlier car on a tie: weeklies of 212, 198 and 198 give
        // index 1. `found` also serves as the first-pass test, so the starting 0 in `lowest` is
        // not compared.
        if (!found || weekly < lowest) {
            found = i;
            lowest = weekly;
        }
    }
    return found;
}

std::vector<Column> columns(const std::vector<HubSpotDeal>& cars, const Repayment& terms)
{
    const std::optional<size_t> cheapest = best(cars, terms);
    std::vector<Column> made;
    made.reserve(cars.size());
    for (size_t i = 0; i < cars.size(); ++i) {
        const HubSpotDeal& car = cars[i];
        const DriveAway& price = car.driveAway;
        Column column;
        column.id = car.id();
        column.title = VehicleSection::name(car);
        column.reference = car.reference();
        column.image = VehicleSection::image(car);
        column.weekly = DollarTexts::plainDollars(terms.weekly(price.total()));
        column.driveAway = DollarTexts::dollars(price.total()) + QStringLiteral(" drive away");
        column.rows = { { QStringLiteral("Car"), price.egc }, { QStringLiteral("On-roads"), price.chargesTotal() } };
        // The trade-in is negated so that its amount reads as a credit; a car without one gets two
        // rows instead of three.
        if (price.tradeIn > 0)
            column.rows.push_back({ Quote::tradeIn, -price.tradeIn, false, BuilderRow::Tint::good });
        column.specifications = VehicleSection::chips(car);
        // An empty optional equals no index. A lone car is best and gets the tint, but it is not
        // called cheapest, as there is nothing to compare it with.
        column.best = cheapest == i;
        column.cheapest = column.best && cars.size() > 1;
        made.push_back(std::move(column));
    }
    return made;
}

} // namespace kestrove::Comparison
