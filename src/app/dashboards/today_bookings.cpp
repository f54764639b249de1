/*
 * Groups the day's bookings by hour and prepares the rows that QML shows. The base model supplies
 * the day's deals, the clock, the zone and the locale; each time it reports a change, refresh()
 * compares the deals and the current hour with the copies kept here and rebuilds the list only if
 * one of them differs. The count, the all-in flag and the empty text are not kept but worked out
 * from the shown day on each read.
 */
#include "today_bookings.h"

#include "date_texts.h"
#include "day_bookings.h"

#include <map>

namespace kestrove::TodayBookings {

std::optional<int> bookedHour(const HubSpotDeal& deal, const QTimeZone& zone)
{
    // The booked moment wins over the slot's text and is read in the given zone: 08:30 UTC falls
    // under hour 10 where clocks are two hours ahead.
    if (deal.bookedAt)
        return deal.bookedAt->toTimeZone(zone).time().hour();
    return deal.bookedHour();
}

QString label(int hour)
{
    // Midnight and noon need their own cases: the general rules would write them as "0 am" and "0
    // pm". Hour 14 reaches the last line and gives "2 pm".
    if (hour == 0)
        return QStringLiteral("12 am");
    if (hour < 12)
        return QString::number(hour) + QStringLiteral(" am");
    if (hour == 12)
        return QStringLiteral("12 pm");
    return QString::number(hour - 12) + QStringLiteral(" pm");
}

std::vector<Hour> hours(const std::vector<HubSpotDeal>& deals, int currentHour, const QTimeZone& zone)
{
    // The map sorts by hour and push_back keeps the list's order within one. Deals at 14, 9 and 14
    // give a group for 9 with one deal, then one for 14 with two.
    std::map<int, std::vector<HubSpotDeal>> byHour;
    std::vector<HubSpotDeal> unplaced;
    for (const HubSpotDeal& deal : deals) {
        if (const std::optional<int> hour = bookedHour(deal, zone))
            byHour[*hour].push_back(deal);
        else
            unplaced.push_back(deal);
    }
    std::vector<Hour> groups;
    // The deals are moved out, so byHour must not be read after this loop.
    for (auto& [hour, inHour] : byHour)
        groups.push_back({ hour, label(hour), hour == currentHour, std::move(inHour) });
    if (!unplaced.empty())
        groups.push_back({ noHour, QStringLiteral("No time"), false, std::move(unplaced) });
    return groups;
}

std::optional<QString> count(const std::vector<HubSpotDeal>& deals)
{
    if (deals.empty())
        return std::nullopt;
    return QString::number(DayBookings::arrived(deals)) + QStringLiteral(" of ") + QString::number(deals.size())
        + QStringLiteral(" in");
}

QString emptyText(bool repChosen, const std::optional<QString>& problem)
{
    if (!repChosen)
        return QStringLiteral("Pick who you are in Settings.");
    // A problem's text takes the place of the usual one, so a failed read is not passed off as a
    // free day.
    return problem.value_or(QStringLiteral("Nothing booked in today."));
}

QString name(const HubSpotDeal& deal)
{
    return DayBookings::nameOr(deal, deal.name);
}

std::optional<QString> bookedTime(const HubSpotDeal& deal, const QTimeZone& zone, const QLocale& locale)
{
    if (!deal.bookedAt)
        return std::nullopt;
    return DateTexts::shortTime(*deal.bookedAt, zone, locale);
}

QString startHelp(const HubSpotDeal& deal)
{
    return QStringLiteral("Start the visit — checks ") + DayBookings::nameOr(deal, deal.reference())
        + QStringLiteral(" in");
}

QStringList menu(const HubSpotDeal& deal, bool linked)
{
    QStringList opens;
    if (linked)
        opens << QStringLiteral("Open the deal in HubSpot");
    if (deal.vehicle && deal.vehicle->listingURL)
        opens << QStringLiteral("Open the listing");
    // The divider goes in only when there are items on both sides of it. A customer who has
    // arrived gets just the links, which may leave the menu empty.
    QStringList items;
    if (!deal.hasArrived()) {
        items << QStringLiteral("Mark as no show") << QStringLiteral("Attempting rebook");
        if (!opens.isEmpty())
            items << QString();
    }
    return items + opens;
}

} // namespace kestrove::TodayBookings

namespace kestrove {

QString TodayBookingsModel::count() const
{
    return TodayBookings::count(shown().deals).value_or(QString());
}

bool TodayBookingsModel::allIn() const
{
    const DayBookings::Shown day = shown();
    // Without deals the comparison alone would be 0 == 0 and claim that everyone is in.
    return !day.empty() && DayBookings::arrived(day.deals) == qsizetype(day.deals.size());
}

bool TodayBookingsModel::empty() const
{
    return shown().saysEmpty();
}

QString TodayBookingsModel::emptyText() const
{
    return TodayBookings::emptyText(repChosen(), shown().problem);
}

TodayBookingsModel::TodayBookingsModel(QObject* parent) : BookedDayModel(parent)
{
    connect(this, &ClockedModel::changed, this, &TodayBookingsModel::refresh);
}

void TodayBookingsModel::refresh()
{
    const int currentHour = now().toTimeZone(zone()).time().hour();
    // Done in a statement of its own so that both copies are updated on every run; as the
    // right-hand side of the && below it would be skipped whenever the deals had changed.
    // currentHour_ starts at -1, an hour no valid time has.
    const bool hourMoved = replace(currentHour_, currentHour);
    if (!replace(deals_, shown().deals) && !hourMoved)
        return;
    QVariantList list;
    const QString portalID = session() ? session()->portalID() : QString();
    for (const TodayBookings::Hour& hour : TodayBookings::hours(deals_, currentHour_, zone())) {
        QVariantList rows;
        for (const HubSpotDeal& deal : hour.deals) {
            QVariantMap row = DayBookings::row(deal, portalID);
            row.insert(QStringLiteral("name"), TodayBookings::name(deal));
            row.insert(QStringLiteral("time"), optionalValue(TodayBookings::bookedTime(deal, zone(), locale())));
            row.insert(QStringLiteral("startHelp"), TodayBookings::startHelp(deal));
            // Reads the deal page already put in the row, so the menu offers the link only when
            // the row has an address to open.
            row.insert(QStringLiteral("menu"), TodayBookings::menu(deal, row.value(QStringLiteral("dealPage")).isValid()));
            rows.append(row);
        }
        list.append(QVariantMap { { QStringLiteral("hour"), hour.hour }, { QStringLiteral("label"), hour.label },
            { QStringLiteral("now"), hour.now }, { QStringLiteral("rows"), rows } });
    }
    // Stored before the signal, since QML reads the list again in answer to it.
    hours_ = std::move(list);
    Q_EMIT hoursChanged();
}

} // namespace kestrove
