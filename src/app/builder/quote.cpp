/*
 * Prices a deal with the builder's choices. quote() copies the deal's drive-away build-up,
 * replaces its added products with the chosen ones and may replace its trade-in; typedTotal() sums
 * the remaining worksheet lines, and driveAway() joins the two into the final price. The functions
 * hold no state and leave the deal as it was.
 */
#include "quote.h"

#include <algorithm>
#include <cmath>

namespace kestrove::Quote {

// The pointer leads into one of the two arguments, so it is good only while that optional lives
// and keeps its deal.
const HubSpotDeal* deal(const std::optional<HubSpotDeal>& builderDeal, const std::optional<HubSpotDeal>& currentDeal)
{
    if (builderDeal)
        return &*builderDeal;
    if (currentDeal)
        return &*currentDeal;
    return nullptr;
}

// Names the products already paid for by a bundle, warranty or service plan. quote() uses it to
// drop single options and the screen uses it to mark categories, so both follow one rule.
QSet<QString> covered(const BuildChoices& choices)
{
    QSet<QString> products;
    if (choices.bundle) {
        for (const QString& product : choices.bundle->products())
            products.insert(product);
    }
    if (choices.warranty)
        products.insert(warranty);
    if (choices.servicing)
        products.insert(servicePlan);
    return products;
}

DriveAway quote(const HubSpotDeal* deal, const BuildChoices& choices)
{
    if (!deal)
        return DriveAway();
    DriveAway built = deal->driveAway;
    // The deal's own added products are cleared, so the quote holds just what is chosen here and
    // nothing is charged twice.
    built.added.clear();
    if (choices.bundle) {
        built.added.emplace_back(choices.bundle->name, choices.bundle->contents.join(QStringLiteral(" · ")),
            choices.bundle->price, std::nullopt);
    }
    if (choices.warranty)
        built.added.emplace_back(warranty, choices.warranty->label, choices.warranty->price, std::nullopt);
    if (choices.servicing)
        built.added.emplace_back(servicePlan, choices.servicing->label, choices.servicing->price, std::nullopt);

    // Labels in code-point order, not UTF-16 unit order nor the locale's.
    std::vector<VASCatalogue::Option> singles(choices.options.cbegin(), choices.options.cend());
    // The sort gives the lines a fixed order whatever order the container yields. Code points
    // matter beyond U+FFFF: U+1F600 begins with the unit D83D and would sort before U+FF01 by
    // units, but comes after it here.
    std::stable_sort(singles.begin(), singles.end(), [](const VASCatalogue::Option& a, const VASCatalogue::Option& b) {
        return a.label.toUcs4() < b.label.toUcs4();
    });
    const QSet<QString> paidFor = covered(choices);
    for (const VASCatalogue::Option& option : singles) {
        if (!paidFor.contains(option.product))
            built.added.emplace_back(option.product, option.label, option.price, std::nullopt);
    }
    if (choices.plates)
        built.added.emplace_back(plates, choices.plates->label, choices.plates->price, std::nullopt);

    const auto typed = std::find_if(choices.worksheet.begin(), choices.worksheet.end(),
        [](const QuoteLine& line) { return line.label == tradeIn; });
    // A typed trade-in replaces the deal's: 6,000 typed over 5,000 gives 6,000, while 0 or no such
    // line leaves the 5,000.
    if (typed != choices.worksheet.end() && typed->amount > 0)
        built.tradeIn = typed->amount;
    return built;
}

double typedTotal(const std::vector<QuoteLine>& worksheet)
{
    double sum = 0;
    for (const QuoteLine& line : worksheet) {
        // The trade-in is left out because quote() has already put it into the build-up.
        if (line.label != tradeIn)
            sum += line.signedAmount();
    }
    return sum;
}

double driveAway(const DriveAway& quote, double typedTotal)
{
    const double sum = quote.total() + typedTotal;
    // NaN needs its own test because it is not below 0 in a comparison. A quote of 400 with −900
    // typed gives −500, which becomes 0.
    if (std::isnan(sum) || sum < 0)
        return 0;
    return sum;
}

std::vector<DriveAway::Term> servicingTerms(const HubSpotDeal& deal)
{
    if (!deal.driveAway.servicingTerms.empty())
        return deal.driveAway.servicingTerms;
    std::vector<DriveAway::Term> terms;
    // Catalogue options carry no length, so these terms have 0 months and are told apart by label
    // and price.
    for (const VASCatalogue::Option& option : VASCatalogue::servicing())
        terms.emplace_back(option.label, 0, option.price);
    return terms;
}

} // namespace kestrove::Quote
