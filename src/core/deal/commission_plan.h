#pragma once

#include <QJsonObject>
#include <QMap>
#include <QString>

#include <optional>
#include <vector>

namespace kestrove {

// The dealership's pay plan: what a car earns, how a value-added product is valued, and the
// ladder that turns a month's margin into the rep's share. Money in dollars, shares as fractions.
struct CommissionPlan {
    struct Step {
        double margin = 0; // the month's margin from which the step applies
        double share = 0; // the fraction of the month's margin paid from there

        Step(double margin, double share) : margin(margin), share(share) { }

        static Step fromJson(const QJsonObject& object);
        QJsonObject toJson() const;

        friend bool operator==(const Step&, const Step&) = default;
    };

    struct NextStep {
        Step step;
        double away = 0; // margin still missing to reach it

        friend bool operator==(const NextStep&, const NextStep&) = default;
    };

    double marginUnder = 0; // a car below the threshold, or at an unknown price
    double marginOver = 0; // a car at or above the threshold
    double threshold = 0;
    QMap<QString, double> vasMarginRates; // by product name, for products the price list does not value
    double vasMarginRate = 0; // every other product
    QMap<QString, double> typicalPrices;
    bool pricesIncludeGST = true;
    double financeIncome = 0; // per deal financed in house
    std::vector<Step> ladder;

    CommissionPlan(double marginUnder, double marginOver, double threshold, QMap<QString, double> vasMarginRates,
        QMap<QString, double> typicalPrices, double vasMarginRate, bool pricesIncludeGST, double financeIncome,
        std::vector<Step> ladder);

    // The one rule that values a value-added product sold at a price, everywhere in the system.
    double marginOnProduct(const QString& product, double price) const;
    double marginOnCarAt(std::optional<double> price) const;
    // The greatest share of any step reached at the month's margin.
    double share(double monthMargin) const;
    // Pay lost when the amount leaves the month: the whole month is recomputed at the lower margin.
    double costOfLosing(double amount, double monthMargin) const;
    std::optional<NextStep> nextStep(double monthMargin) const;

    static CommissionPlan fromJson(const QJsonObject& object);
    QJsonObject toJson() const;

    friend bool operator==(const CommissionPlan&, const CommissionPlan&) = default;
};

} // namespace kestrove
