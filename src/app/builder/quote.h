#pragma once

// The deal builder's money: which deal it prices, what the chosen cover already pays for, the
// priced build-up with the rep's extras, and the rep's typed adjustments. Pure functions of the
// controller's build; nothing here keeps or writes anything.

#include "deal/drive_away.h"
#include "deal/hubspot_deal.h"
#include "deal/quote_line.h"
#include "deal/vas_bundle.h"
#include "deal/vas_catalogue.h"

#include <QMap>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace kestrove {

// What the rep has chosen in the builder.
struct BuildChoices {
    std::optional<VASBundle> bundle;
    std::optional<DriveAway::Term> warranty;
    std::optional<DriveAway::Term> servicing;
    QMap<QString, VASCatalogue::Option> options; // by category name
    std::optional<VASCatalogue::Option> plates;
    std::vector<QuoteLine> worksheet;
};

namespace Quote {

inline const QString tradeIn = QStringLiteral("Trade-in");
inline const QString warranty = QStringLiteral("Warranty");
inline const QString servicePlan = QStringLiteral("Service plan");
inline const QString plates = QStringLiteral("Plates");

// The deal being priced: the one loaded into the builder, else the desk's; none without either.
const HubSpotDeal* deal(const std::optional<HubSpotDeal>& builderDeal, const std::optional<HubSpotDeal>& currentDeal);

// The catalogue products the chosen cover already pays for: the bundle's products, and
// "Warranty" and "Service plan" while one is chosen.
QSet<QString> covered(const BuildChoices& choices);

// The deal's drive-away build-up with its products replaced by the builder's extras (the bundle,
// "Warranty", "Service plan", the single products not covered by label in code-point order, then
// "Plates") and the typed trade-in, when above 0, in place of the deal's. No deal: the empty
// build-up, whatever is chosen.
DriveAway quote(const HubSpotDeal* deal, const BuildChoices& choices);

// The signed sum of the worksheet lines, the trade-in left out (it counts through the quote).
double typedTotal(const std::vector<QuoteLine>& worksheet);

// The drive-away price: the quote's total with the typed adjustments, never below 0; 0 when the
// sum is not a number.
double driveAway(const DriveAway& quote, double typedTotal);

// The service plans offered for a deal: its own, else one per catalogue plan at months 0.
std::vector<DriveAway::Term> servicingTerms(const HubSpotDeal& deal);

} // namespace Quote

} // namespace kestrove
