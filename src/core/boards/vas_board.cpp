/*
 * Sums the value-added sales of a set of deals in two passes, one for the totals and the
 * per-product sums, one for the deal owners. Product sums are gathered by name and then read out
 * in catalogue order, so an extra whose name is not in the catalogue gets no line, though it still
 * counts in its deal's revenue.
 */
#include "boards/vas_board.h"

#include "boards/entry_for.h"

#include <QHash>

#include <algorithm>

namespace kestrove {

double VASBoard::revenueOf(const HubSpotDeal& deal)
{
    // A recorded total wins even when it is 0 or differs from the prices: a total of 500 over
    // extras of 300 and 100 gives 500, while their product lines show 400.
    if (deal.extras.total)
        return *deal.extras.total;
    double sum = 0;
    for (const DealExtras::Extra& extra : deal.extras.sold)
        sum += extra.price.value_or(0);
    return sum;
}

VASBoard VASBoard::from(const std::vector<HubSpotDeal>& deals)
{
    VASBoard board;
    board.deals = static_cast<int>(deals.size());
    // Returning here also keeps the attachment division below from dividing by 0.
    if (deals.empty())
        return board;

    QHash<QString, int> sold;
    QHash<QString, double> revenue;
    for (const HubSpotDeal& deal : deals) {
        const DealExtras& extras = deal.extras;
        if (extras.sold.empty())
            ++board.bare;
        if (extras.finance.kind == DealExtras::Finance::Kind::bringYourOwn)
            ++board.bringYourOwn;
        else if (extras.finance.kind == DealExtras::Finance::Kind::inHouse)
            ++board.inHouse;
        if (extras.payment && extras.payment->toLower().contains(QStringLiteral("online")))
            ++board.online;
        if (deal.isInterstate)
            ++board.interstate;
        board.revenue += revenueOf(deal);
        for (const DealExtras::Extra& extra : extras.sold) {
            sold[extra.name] += 1;
            revenue[extra.name] += extra.price.value_or(0);
        }
    }

    for (const HubSpotDeal& deal : deals) {
        // Deals without an owner stay in the board's totals, so the reps' cars can add up to less
        // than its deals.
        if (!deal.ownerID || deal.ownerID->isEmpty())
            continue;
        RepLine& rep = Boards::entryFor(board.reps, *deal.ownerID, [&deal] { return RepLine { *deal.ownerID }; });
        rep.cars += 1;
        rep.vas += revenueOf(deal);
        rep.inHouse += deal.extras.finance.kind == DealExtras::Finance::Kind::inHouse ? 1 : 0;
    }
    std::stable_sort(board.reps.begin(), board.reps.end(),
        [](const RepLine& a, const RepLine& b) { return a.cars != b.cars ? a.cars > b.cars : a.vas > b.vas; });

    for (const QString& product : DealExtras::catalogue()) {
        const int count = sold.value(product);
        board.lines.push_back(Line { product, count, revenue.value(product), double(count) / board.deals });
    }
    return board;
}

} // namespace kestrove
