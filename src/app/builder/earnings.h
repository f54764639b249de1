#pragma once

// The rep's private pay panel: what the quoted deal pays at a share of its margin.

#include "deal/commission_plan.h"
#include "deal/drive_away.h"

#include <QString>

#include <optional>

namespace kestrove::Earnings {

struct Figures {
    QString pay; // "$123": the deal's margin × the share
    QString margin; // the deal's margin
    std::optional<QString> extras; // the margin beyond the car's, while the quote's products are priced
    QString footnote; // "The car itself pays $75. Everything else on this screen is the difference."
};

Figures of(const DriveAway& quote, const CommissionPlan& plan, double share);

} // namespace kestrove::Earnings
