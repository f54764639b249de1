#pragma once

#include "deal/hubspot_deal.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace kestrove::ManagerView {

// The test-drive diary: the day's bookings at one site, each with the rep it is given to.

struct Badge {
    QString text;
    QString colour; // as Style names it
    friend bool operator==(const Badge&, const Badge&) = default;
};
// "2 unassigned" while any booking has no owner, "all assigned" once every one has; none without
// bookings.
std::optional<Badge> diaryBadge(const std::vector<HubSpotDeal>& bookings);

struct DriveRow {
    QString id;
    QString slot; // the booked slot, or "—"
    QString image; // a web address, or empty
    QString customer; // the customer's name, else the deal's reference
    bool arrived = false;
    QString vehicle; // empty: no line
    bool assigned = false;
    QString owner; // the rep's name, or "Assign"
    // The owner's control as a screen reader hears it, saying whose drive: "Assign Jo Bloggs's
    // drive", or "Ava Quill has Jo Bloggs's drive".
    QString ownerName;
    QString ownerColour;
    QString ownerSymbol;
    bool divider = false; // a divider follows the row
    friend bool operator==(const DriveRow&, const DriveRow&) = default;
};
// The rows in the CRM's order, owners named by `nameFor`.
std::vector<DriveRow> drives(const std::vector<HubSpotDeal>& bookings,
    const std::function<QString(const QString&)>& nameFor);

// What the diary says in place of rows: why the day could not be read, else that nothing is
// booked when there are no rows, else nothing.
QString diaryText(bool empty, const std::optional<QString>& problem);

inline const QString nothingBooked = QStringLiteral("Nothing booked for this day.");

} // namespace kestrove::ManagerView
