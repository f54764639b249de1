#pragma once

// The builder's comparison: one column per car, each priced from its deal's own drive-away
// build-up under the shared repayment terms, the cheapest a week marked.

#include "builder_row.h"

#include "deal/hubspot_deal.h"
#include "deal/repayment.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace kestrove::Comparison {

struct Column {
    QString id; // the deal's
    QString title;
    QString reference;
    QString image; // a web address, or empty
    QString weekly; // "$212", without grouping
    QString driveAway; // "$31,990 drive away"; a negative total is not raised to 0
    std::vector<BuilderRow::Row> rows; // "Car", "On-roads", "Trade-in" when above 0
    std::vector<std::pair<QString, QString>> specifications;
    bool best = false; // tinted
    bool cheapest = false; // says "cheapest a week": the best of two or more
};

// The car with the lowest weekly repayment: the first of those equally low. None without cars.
std::optional<size_t> best(const std::vector<HubSpotDeal>& cars, const Repayment& terms);

// The columns, in the order the cars were added.
std::vector<Column> columns(const std::vector<HubSpotDeal>& cars, const Repayment& terms);

} // namespace kestrove::Comparison
