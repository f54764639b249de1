/*
 * Works out what a set of sold deals earns under a commission plan. from() goes through the deals
 * once, giving each its margins on the car, the extras and finance while adding the same amounts
 * to the statement's totals and to a table by product. Only then does it rank products and deals,
 * take the share of the pooled margin, and write the summary lines and the distance to the next
 * step, since these need finished totals. identical() compares two statements field by field.
 */
#include "boards/commission_statement.h"

#include "boards/deal_amount.h"
#include "support/whole_number.h"

#include <algorithm>
#include <tuple>

namespace kestrove {
namespace {

// Amounts in a line's detail: whole, cut toward zero, plain digits.
QString digits(double amount)
{
    return QString::number(wholeTowardZero(amount));
}

// Largest amount first; equal amounts keep their order.
void sortLargestFirst(std::vector<std::pair<QString, double>>& entries)
{
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
}

// Amounts by product name, in the order the names first came up.
class ProductTable {
public:
    // Adds a missing name at 0. The reference holds only until another name is added, as the
    // vector may then move its entries, so use it at once.
    double& operator[](const QString& name)
    {
        for (auto& entry : entries_) {
            if (entry.first == name)
                return entry.second;
        }
        return entries_.emplace_back(name, 0).second;
    }
    std::vector<std::pair<QString, double>> entries() const { return entries_; }

private:
    std::vector<std::pair<QString, double>> entries_;
};

} // namespace

const QStringList& CommissionStatement::coreProducts()
{
    // Compared exactly with the names of sold extras and the keys of the plan's typical prices, so
    // a different spelling would make a sold product look missed. The order here settles ties
    // among missed products.
    static const QStringList names { QStringLiteral("Warranty"), QStringLiteral("Exterior"), QStringLiteral("Interior"),
        QStringLiteral("Tint"), QStringLiteral("Scratch and dent"), QStringLiteral("Service plan") };
    return names;
}

double CommissionStatement::Earning::missedMargin() const
{
    double sum = 0;
    for (const auto& entry : missed)
        sum += entry.second;
    return sum;
}

CommissionStatement CommissionStatement::from(const std::vector<HubSpotDeal>& sold, const CommissionPlan& plan)
{
    CommissionStatement statement;
    statement.cars = static_cast<int>(sold.size());
    ProductTable products;

    for (const HubSpotDeal& deal : sold) {
        Earning earning;
        earning.id = deal.id();
        earning.reference = deal.reference();
        // A deal without a customer name is shown under its reference.
        earning.customer = deal.customerName().value_or(earning.reference);
        if (deal.vehicle) {
            earning.car = deal.vehicle->description();
            earning.imageURL = deal.vehicle->imageURL;
        }
        earning.state = deal.siteState;

        earning.carMargin = plan.marginOnCarAt(dealAmount(deal));
        // The count follows the margin the plan gave, not the price: a car is over the threshold
        // when its margin equals marginOver exactly.
        if (earning.carMargin == plan.marginOver)
            ++statement.carsOverThreshold;
        statement.carMargin += earning.carMargin;
        // The car is listed even when its margin is 0, unlike extras and finance, which need an
        // amount above 0.
        earning.working.emplace_back(QStringLiteral("The car"), earning.carMargin);

        // An extra listed twice on a deal adds its margin twice. One without a price is worked out
        // at 0 and left out of the working, yet still goes into the sold names.
        for (const DealExtras::Extra& extra : deal.extras.sold) {
            const double margin = plan.marginOnProduct(extra.name, extra.price.value_or(0));
            products[extra.name] += margin;
            earning.vas += margin;
            earning.sold.append(extra.name);
            if (extra.price.value_or(0) > 0 && margin > 0)
                earning.working.emplace_back(extra.name, margin);
        }
        statement.vasMargin += earning.vas;

        // Other kinds of finance earn nothing here and are not counted.
        if (deal.extras.finance.kind == DealExtras::Finance::Kind::inHouse) {
            ++statement.financed;
            earning.finance = plan.financeIncome;
            statement.financeMargin += earning.finance;
            products[QStringLiteral("Finance")] += earning.finance;
        }
        if (earning.finance > 0)
            earning.working.emplace_back(QStringLiteral("Finance"), earning.finance);

        // An extra without a price still counts as sold; a core product without a usual price is
        // never missed.
        for (const QString& product : coreProducts()) {
            const auto typical = plan.typicalPrices.constFind(product);
            if (earning.sold.contains(product) || typical == plan.typicalPrices.constEnd())
                continue;
            // Valued at the usual price, as there was no sale to take one from.
            earning.missed.emplace_back(product, plan.marginOnProduct(product, *typical));
        }
        sortLargestFirst(earning.missed);

        statement.deals.push_back(std::move(earning));
    }

    // Assigned, not added, because carMargin is already the total. It enters the table after the
    // loop, so products sold rank ahead of it at an equal amount.
    products[QStringLiteral("The car itself")] = statement.carMargin;
    auto ranked = products.entries();
    // Drops products that brought in nothing, and NaN with them, as it fails the comparison.
    std::erase_if(ranked, [](const auto& entry) { return !(entry.second > 0); });
    sortLargestFirst(ranked);
    for (const auto& [name, amount] : ranked)
        statement.byProduct.push_back(Line { name, QString(), amount });

    // Deals with equal margins stay in the order they were passed in.
    std::stable_sort(statement.deals.begin(), statement.deals.end(),
        [](const Earning& a, const Earning& b) { return a.margin() > b.margin(); });

    const double pool = statement.margin();
    statement.share = plan.share(pool);
    // The share applies to the whole pool: 10,000 at a share of 0.1 gives 1,000.
    statement.incentive = pool * statement.share;

    if (statement.cars > 0) {
        const int over = statement.carsOverThreshold;
        // Five cars, two of them over a threshold of 30,000, read "3 under $30k, 2 over"; a
        // threshold of 32,500 shows as $32k.
        QString detail = QString::number(statement.cars - over) + QStringLiteral(" under $")
            + digits(plan.threshold / 1000) + QStringLiteral("k");
        if (over >= 1)
            detail += QStringLiteral(", ") + QString::number(over) + QStringLiteral(" over");
        statement.lines.push_back(Line { QStringLiteral("Car margin"), detail, statement.carMargin });
    }
    // A margin above 0 needs at least one deal, so the division by cars cannot be by zero.
    if (statement.vasMargin > 0) {
        statement.lines.push_back(Line { QStringLiteral("VAS margin"),
            QStringLiteral("$") + digits(statement.vasMargin / statement.cars) + QStringLiteral(" a car"),
            statement.vasMargin });
    }
    if (statement.financed >= 1) {
        statement.lines.push_back(Line { QStringLiteral("Finance"),
            QString::number(statement.financed) + QStringLiteral(" in-house × $") + digits(plan.financeIncome),
            statement.financeMargin });
    }

    // The gain is the incentive at the step less the present one: a step at 20,000 with a share of
    // 0.15 pays 3,000, which is 2,000 more than an incentive of 1,000.
    if (const auto next = plan.nextStep(pool)) {
        statement.toNextStep
            = ToNextStep { next->away, next->step.margin * next->step.share - statement.incentive, next->step.share };
    }
    return statement;
}

bool CommissionStatement::identical(const CommissionStatement& a, const CommissionStatement& b)
{
    // A new field must be added to these tuples, or statements that differ only in it compare as
    // equal. The deals are left out here and compared one by one below.
    const auto whole = [](const CommissionStatement& s) {
        return std::tie(s.cars, s.carsOverThreshold, s.carMargin, s.vasMargin, s.financeMargin, s.financed, s.lines,
            s.byProduct, s.share, s.incentive, s.toNextStep);
    };
    const auto earning = [](const Earning& e) {
        return std::tie(e.id, e.customer, e.reference, e.car, e.imageURL, e.carMargin, e.vas, e.finance, e.sold,
            e.state, e.working, e.missed);
    };
    // Both ends are passed, so lists of different lengths are unequal and neither is read past its
    // end. The order of deals matters, and amounts must match exactly.
    return whole(a) == whole(b)
        && std::equal(a.deals.begin(), a.deals.end(), b.deals.begin(), b.deals.end(),
            [&](const Earning& x, const Earning& y) { return earning(x) == earning(y); });
}

} // namespace kestrove
