/*
 * Adds up sold deals in one pass, into national totals and into entries by day, state and product.
 * Each deal's margin is worked out first, from its extras and any in-house finance income, and
 * then added to its day, its state and the board. Entries are made when first needed and sorted
 * once at the end.
 */
#include "boards/executive_board.h"

#include "boards/entry_for.h"

#include <algorithm>

namespace kestrove {

using Boards::entryFor;

ExecutiveBoard ExecutiveBoard::from(
    const std::vector<HubSpotDeal>& deals, const CommissionPlan& plan, const QTimeZone& zone)
{
    ExecutiveBoard board;
    board.cars = static_cast<int>(deals.size());

    for (const HubSpotDeal& deal : deals) {
        double margin = 0;
        for (const DealExtras::Extra& extra : deal.extras.sold) {
            const double price = extra.price.value_or(0);
            // An extra without a price above 0 brings no margin, yet it still counts as attached
            // and keeps its deal from being bare.
            const double m = price > 0 ? plan.marginOnProduct(extra.name, price) : 0;
            Product& product = entryFor(board.products, extra.name, [&extra] { return Product { extra.name }; });
            product.margin += m;
            product.attached += 1;
            margin += m;
        }

        const bool inHouse = deal.extras.finance.kind == DealExtras::Finance::Kind::inHouse;
        const bool bare = !inHouse && deal.extras.sold.empty();
        if (inHouse) {
            ++board.inHouse;
            margin += plan.financeIncome;
        } else if (bare) {
            ++board.bare;
        }

        if (deal.soldAt) {
            // The time is moved into the zone before its date is taken: 15:00 UTC on the 1st is
            // 01:00 on the 2nd at UTC+10, so that sale belongs to the 2nd.
            const QDateTime start = deal.soldAt->toTimeZone(zone).date().startOfDay(zone);
            Day& day = entryFor(board.days, start, [&start] { return Day { start }; });
            day.cars += 1;
            day.vas += margin;
            day.inHouse += inHouse ? 1 : 0;
        }

        const QString state = deal.siteState.value_or(QStringLiteral("Other"));
        Site& site = entryFor(board.sites, state, [&state] { return Site { state }; });
        site.cars += 1;
        site.vas += margin;
        site.inHouse += inHouse ? 1 : 0;
        site.bare += bare ? 1 : 0;

        board.vas += margin;
    }

    std::stable_sort(board.days.begin(), board.days.end(), [](const Day& a, const Day& b) { return a.date < b.date; });
    std::stable_sort(
        board.sites.begin(), board.sites.end(), [](const Site& a, const Site& b) { return a.cars > b.cars; });
    std::stable_sort(board.products.begin(), board.products.end(),
        [](const Product& a, const Product& b) { return a.margin > b.margin; });
    return board;
}

std::optional<ExecutiveBoard::Day> ExecutiveBoard::bestDay() const
{
    if (days.empty())
        return std::nullopt;
    const Day* best = &days.front();
    for (const Day& day : days) {
        if (day.vas > best->vas)
            best = &day;
    }
    return *best;
}

} // namespace kestrove
