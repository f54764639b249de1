#pragma once

#include "deal/hubspot_deal.h"

#include <optional>

namespace kestrove {

// The deal's amount text read as one plain decimal number: digits with an optional sign, decimal
// point and exponent ("24990", "-5", "2.5e4"). None when the amount is absent, when the text is
// not wholly such a number (blanks around it, grouping, a currency sign, letters) or when it is
// too large to be finite.
std::optional<double> dealAmount(const HubSpotDeal& deal);

} // namespace kestrove
