#include "diary.h"

#include "links.h"

#include <algorithm>

namespace kestrove::ManagerView {

namespace {

bool isAssigned(const HubSpotDeal& deal)
{
    return deal.ownerID && !deal.ownerID->isEmpty();
}

} // namespace

std::optional<Badge> diaryBadge(const std::vector<HubSpotDeal>& bookings)
{
    const auto unassigned = std::count_if(bookings.begin(), bookings.end(), [](const HubSpotDeal& deal) {
        return !isAssigned(deal);
    });
    if (unassigned > 0)
        return Badge { QStringLiteral("%1 unassigned").arg(unassigned), QStringLiteral("warning") };
    if (!bookings.empty())
        return Badge { QStringLiteral("all assigned"), QStringLiteral("good") };
    return std::nullopt;
}

std::vector<DriveRow> drives(const std::vector<HubSpotDeal>& bookings,
    const std::function<QString(const QString&)>& nameFor)
{
    std::vector<DriveRow> rows;
    for (std::size_t index = 0; index < bookings.size(); ++index) {
        const HubSpotDeal& deal = bookings[index];
        const bool assigned = isAssigned(deal);
        const auto image = deal.vehicle ? deal.vehicle->imageURL : std::nullopt;
        const auto vehicle = deal.vehicle ? deal.vehicle->description() : std::nullopt;
        const QString customer = deal.customerName().value_or(deal.reference());
        const QString owner = assigned ? nameFor(*deal.ownerID) : QStringLiteral("Assign");
        const QString drive = customer + QStringLiteral("'s drive");
        rows.push_back({
            deal.id(),
            deal.bookingSlot.value_or(QStringLiteral("—")),
            image ? Links::web(image->toString()) : QString(),
            customer,
            deal.hasArrived(),
            vehicle.value_or(QString()),
            assigned,
            owner,
            assigned ? owner + QStringLiteral(" has ") + drive : owner + u' ' + drive,
            assigned ? QStringLiteral("accent") : QStringLiteral("warning"),
            assigned ? QStringLiteral("person") : QStringLiteral("person-plus"),
            index + 1 < bookings.size(),
        });
    }
    return rows;
}

QString diaryText(bool empty, const std::optional<QString>& problem)
{
    if (problem)
        return *problem;
    return empty ? nothingBooked : QString();
}

} // namespace kestrove::ManagerView
