#pragma once

#include "deal/commission_plan.h"
#include "deal/hubspot_deal.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <optional>
#include <vector>

namespace kestrove {

// The national board over a set of sold deals: cars, value-added margin (in-house finance income
// included), in-house finance and deals sold with nothing added, by day of sale, state and product.
struct ExecutiveBoard {
    struct Day {
        QDateTime date; // the start of the local day of sale
        int cars = 0;
        double vas = 0;
        int inHouse = 0;

        const QDateTime& id() const { return date; }
        double perCar() const { return cars >= 1 ? vas / cars : 0; }
        friend bool operator==(const Day&, const Day&) = default;
    };

    struct Site {
        QString state; // the deal's state code, or "Other"
        int cars = 0;
        double vas = 0;
        int inHouse = 0;
        int bare = 0;

        const QString& id() const { return state; }
        double perCar() const { return cars >= 1 ? vas / cars : 0; }
        std::optional<double> financePenetration() const
        {
            return cars >= 1 ? std::optional<double>(double(inHouse) / cars) : std::nullopt;
        }
        friend bool operator==(const Site&, const Site&) = default;
    };

    struct Product {
        QString product;
        double margin = 0;
        int attached = 0; // sold extras of that name, priced or not

        const QString& id() const { return product; }
        friend bool operator==(const Product&, const Product&) = default;
    };

    int cars = 0;
    double vas = 0;
    int inHouse = 0;
    int bare = 0; // neither in-house finance nor any sold extra
    std::vector<Day> days; // oldest first; deals without a date of sale are on none
    std::vector<Site> sites; // most cars first
    std::vector<Product> products; // largest margin first; finance income has no entry

    // Days are cut in `zone`: the user's own unless told otherwise.
    static ExecutiveBoard from(const std::vector<HubSpotDeal>& deals, const CommissionPlan& plan,
        const QTimeZone& zone = QTimeZone::systemTimeZone());

    double perCar() const { return cars >= 1 ? vas / cars : 0; }
    std::optional<double> financePenetration() const
    {
        return cars >= 1 ? std::optional<double>(double(inHouse) / cars) : std::nullopt;
    }
    // The day with the most value-added margin; the earlier day on a tie.
    std::optional<Day> bestDay() const;

    // Boards compare by cars, margin and days only. Whatever watches a board for changes must not
    // use this to decide whether to pass a new one on: a change in the sites or the products
    // would be hidden.
    friend bool operator==(const ExecutiveBoard& a, const ExecutiveBoard& b)
    {
        return a.cars == b.cars && a.vas == b.vas && a.days == b.days;
    }
};

} // namespace kestrove
