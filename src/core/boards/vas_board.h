#pragma once

#include "deal/hubspot_deal.h"

#include <QString>

#include <optional>
#include <vector>

namespace kestrove {

// The manager's value-added-product board over the deals sold in one state and period. The two
// floor figures, `checkedIn` and `booked`, come from other CRM queries and are set by the loader;
// each is unknown (none) until it has been counted, and stays so when its count fails.
struct VASBoard {
    // One catalogue product.
    struct Line {
        QString product;
        int sold = 0; // sold extras of that name
        double revenue = 0; // their prices, a missing price counting 0
        double attachment = 0; // sold per deal; above 1 when sold more than once on a deal

        const QString& id() const { return product; }
        friend bool operator==(const Line&, const Line&) = default;
    };

    // One deal owner.
    struct RepLine {
        QString ownerID;
        int cars = 0;
        double vas = 0; // value-added revenue
        int inHouse = 0;

        const QString& id() const { return ownerID; }
        friend bool operator==(const RepLine&, const RepLine&) = default;
    };

    int deals = 0;
    std::vector<Line> lines; // every catalogue product in catalogue order; none without deals
    double revenue = 0;
    int bare = 0; // deals without any sold extra, whatever their finance
    int inHouse = 0;
    int bringYourOwn = 0;
    int online = 0; // the payment text mentions "online", in any case
    int interstate = 0;
    std::optional<int> checkedIn;
    std::optional<int> booked;
    std::vector<RepLine> reps; // most cars first, then most revenue

    static VASBoard from(const std::vector<HubSpotDeal>& deals);

    // A deal's value-added revenue: its recorded total, else the sum of its priced extras.
    static double revenueOf(const HubSpotDeal& deal);

    // Rates as fractions; none while the divisor is below 1 or a count is unknown.
    std::optional<double> showRate() const
    {
        return checkedIn && booked ? rate(*checkedIn, *booked) : std::nullopt;
    }
    std::optional<double> closingRate() const { return checkedIn ? rate(deals, *checkedIn) : std::nullopt; }
    std::optional<double> financePenetration() const { return rate(inHouse, deals); }

    friend bool operator==(const VASBoard&, const VASBoard&) = default;

private:
    static std::optional<double> rate(int count, int divisor)
    {
        return divisor >= 1 ? std::optional<double>(double(count) / divisor) : std::nullopt;
    }
};

} // namespace kestrove
