/*
 * Values cars and products in dollars of margin, turns a month's margin into pay through the
 * ladder, and converts the plan to and from JSON. On the pay side share() is the base:
 * costOfLosing() calls it for the margin before and after a loss, and nextStep() looks only at
 * steps that share() does not count as reached yet. The calculations only read the plan, so they
 * can be called in any order.
 */
#include "deal/commission_plan.h"

#include "deal/vas_bundle.h"
#include "deal/vas_catalogue.h"
#include "support/stored_json.h"

#include <cmath>

namespace kestrove {

using StoredJson::put;
using StoredJson::required;

CommissionPlan::CommissionPlan(double marginUnder, double marginOver, double threshold,
    QMap<QString, double> vasMarginRates, QMap<QString, double> typicalPrices, double vasMarginRate,
    bool pricesIncludeGST, double financeIncome, std::vector<Step> ladder)
    : marginUnder(marginUnder), marginOver(marginOver), threshold(threshold), vasMarginRates(std::move(vasMarginRates)),
      vasMarginRate(vasMarginRate), typicalPrices(std::move(typicalPrices)), pricesIncludeGST(pricesIncludeGST),
      financeIncome(financeIncome), ladder(std::move(ladder))
{
}

double CommissionPlan::marginOnProduct(const QString& product, double price) const
{
    // The negated comparison also sends a NaN price here, which "price <= 0" would let through.
    if (!(price > 0))
        return 0;
    // A price within a dollar of a listed option is that option, valued at its own list price.
    for (const VASCatalogue::Option& option : VASCatalogue::everything()) {
        // With an option listed at 999, a price of 999.50 matches and 1000 does not. The first
        // match in list order wins, even when a later option is nearer.
        if (std::fabs(option.price - price) < 1.0 && option.product == product)
            return option.margin();
    }
    for (const VASBundle& bundle : VASBundle::all()) {
        // A bundle is matched by its exact name, and beyond being above 0 the price plays no part
        // in its margin.
        if (bundle.name == product)
            return bundle.margin();
    }
    // The rates apply to the amount without GST, so the tax comes off first when prices include
    // it.
    const double base = pricesIncludeGST ? price / VASCatalogue::gstDivisor : price;
    return base * vasMarginRates.value(product, vasMarginRate);
}

double CommissionPlan::marginOnCarAt(std::optional<double> price) const
{
    // A missing, zero, negative or NaN price gets the lower margin; a price exactly at the
    // threshold goes on to marginOver.
    if (!price || !(*price > 0) || threshold > *price)
        return marginUnder;
    return marginOver;
}

double CommissionPlan::share(double monthMargin) const
{
    std::optional<double> best;
    for (const Step& step : ladder) {
        // Every step is tested, so the ladder needs no sorting, and a higher step with a smaller
        // share never lowers the result.
        if (step.margin <= monthMargin && (!best || step.share > *best))
            best = step.share;
    }
    return best.value_or(0);
}

double CommissionPlan::costOfLosing(double amount, double monthMargin) const
{
    if (!(amount > 0) || !(monthMargin > 0))
        return 0;
    const double rest = monthMargin - amount > 0 ? monthMargin - amount : 0;
    // With steps of 0.1 from 0 and 0.2 from 10000, losing 3000 from 12000 costs 2400 - 900 = 1500,
    // because the remaining 9000 falls back to the lower step.
    const double cost = monthMargin * share(monthMargin) - rest * share(rest);
    return cost > 0 ? cost : 0;
}

std::optional<CommissionPlan::NextStep> CommissionPlan::nextStep(double monthMargin) const
{
    const Step* next = nullptr;
    for (const Step& step : ladder) {
        // A step exactly at the month's margin is already reached, as in share(). At 8000 with
        // steps at 5000 and 10000, the result is the 10000 step, 2000 away.
        if (step.margin > monthMargin && (!next || step.margin < next->margin))
            next = &step;
    }
    if (!next)
        return std::nullopt;
    return NextStep { *next, next->margin - monthMargin };
}

CommissionPlan::Step CommissionPlan::Step::fromJson(const QJsonObject& object)
{
    return Step(required<double>(object, "margin"), required<double>(object, "share"));
}

QJsonObject CommissionPlan::Step::toJson() const
{
    QJsonObject object;
    put(object, "margin", margin);
    put(object, "share", share);
    return object;
}

CommissionPlan CommissionPlan::fromJson(const QJsonObject& object)
{
    // The order is the constructor's, with typicalPrices before vasMarginRate. The two maps have
    // the same type, so swapping them would still compile.
    return CommissionPlan(required<double>(object, "marginUnder"), required<double>(object, "marginOver"),
        required<double>(object, "threshold"), required<QMap<QString, double>>(object, "vasMarginRates"),
        required<QMap<QString, double>>(object, "typicalPrices"), required<double>(object, "vasMarginRate"),
        required<bool>(object, "pricesIncludeGST"), required<double>(object, "financeIncome"),
        required<std::vector<Step>>(object, "ladder"));
}

QJsonObject CommissionPlan::toJson() const
{
    QJsonObject object;
    put(object, "marginUnder", marginUnder);
    put(object, "marginOver", marginOver);
    put(object, "threshold", threshold);
    put(object, "vasMarginRates", vasMarginRates);
    put(object, "vasMarginRate", vasMarginRate);
    put(object, "typicalPrices", typicalPrices);
    put(object, "pricesIncludeGST", pricesIncludeGST);
    put(object, "financeIncome", financeIncome);
    put(object, "ladder", ladder);
    return object;
}

} // namespace kestrove
