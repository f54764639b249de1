/*
 * Turns one booked day into the texts and rows a dashboard card shows. The free functions work
 * from their arguments alone; the model passes in the current time, zone and locale. It holds the
 * chosen moment, and moving it goes through setDay, which stores the day, has the session load it
 * while the model is active, and emits changed. That signal runs refresh, which rebuilds the rows
 * only when the day's deals differ, while the other texts are computed when read.
 */
#include "day_view.h"

#include "abbreviated_date.h"
#include "date_texts.h"
#include "day_bookings.h"

#include <QStringList>

#include <algorithm>

namespace kestrove::DayView {

QString title(const QDateTime& day, const QDateTime& now, const QTimeZone& zone, const QLocale& locale)
{
    // Both moments are put in the same zone before their dates are compared: 23:30 UTC and 00:30
    // UTC the next day are one date in a zone ten hours ahead, but two in UTC.
    const QDate date = day.toTimeZone(zone).date();
    if (date == now.toTimeZone(zone).date())
        return QStringLiteral("Today");
    return locale.dayName(date.dayOfWeek(), QLocale::LongFormat);
}

QString dateLine(const QDateTime& day, const QTimeZone& zone, const QLocale& locale)
{
    return abbreviatedDate(day.toTimeZone(zone).date(), locale);
}

std::optional<QDateTime> step(const QDateTime& day, int n, const QTimeZone& zone)
{
    const QDateTime there = day.toTimeZone(zone).addDays(n);
    if (!there.isValid())
        return std::nullopt;
    return there;
}

std::optional<QString> arrivedCount(const std::vector<HubSpotDeal>& deals)
{
    if (deals.empty())
        return std::nullopt;
    return QString::asprintf("%lld/%lld in", static_cast<long long>(DayBookings::arrived(deals)),
        static_cast<long long>(deals.size()));
}

bool allArrived(const std::vector<HubSpotDeal>& deals)
{
    // An empty list gives 0 == 0 and so true; DayModel::allArrived tests for an empty day first.
    return DayBookings::arrived(deals) == qsizetype(deals.size());
}

QString slot(const HubSpotDeal& deal)
{
    return deal.bookingSlot.value_or(QStringLiteral("—"));
}

QString name(const HubSpotDeal& deal)
{
    return DayBookings::nameOr(deal, deal.reference());
}

QString sold(const HubSpotDeal& deal)
{
    QStringList names;
    const auto& products = deal.extras.sold;
    for (std::size_t i = 0; i < std::min<std::size_t>(3, products.size()); ++i)
        names << products[i].name;
    return names.join(QStringLiteral(" · "));
}

QString emptyText(bool repChosen, const std::optional<QString>& problem)
{
    // The missing rep is checked first, so the prompt to pick one hides a problem too.
    if (!repChosen)
        return QStringLiteral("Pick who you are, top right.");
    return problem.value_or(QStringLiteral("Nothing booked for this day."));
}

} // namespace kestrove::DayView

namespace kestrove {

DayModel::DayModel(QObject* parent) : BookedDayModel(parent), day_(QDateTime::currentDateTime())
{
    connect(this, &ClockedModel::changed, this, &DayModel::refresh);
}

void DayModel::setDay(const QDateTime& day)
{
    // Equality compares instants, so another moment of the same day counts as a move. An invalid
    // day is refused, keeping day_ usable for the date arithmetic.
    if (day_ == day || !day.isValid())
        return;
    day_ = day;
    Q_EMIT dayChanged();
    // day_ is set before the load, so wantedDay already answers for the new day. An inactive model
    // loads nothing here; appear does it.
    if (active())
        session()->loadDay(day_, false);
    Q_EMIT changed();
}

void DayModel::follow(SessionViewModel& session, QObject* context)
{
    BookedDayModel::follow(session, context);
    connect(session.settings(), &SettingsState::ownerIDChanged, context, [this, &session] {
        if (active())
            session.loadDay(day_, true);
    });
}

void DayModel::appear(SessionViewModel& session)
{
    session.loadDay(day_, false);
}

QDateTime DayModel::wantedDay() const
{
    return DateTexts::startOfDay(day_, zone());
}

QString DayModel::title() const
{
    return DayView::title(day_, QDateTime::currentDateTime(), zone(), locale());
}

QString DayModel::dateLine() const
{
    return DayView::dateLine(day_, zone(), locale());
}

QString DayModel::arrivedCount() const
{
    return DayView::arrivedCount(shown().deals).value_or(QString());
}

bool DayModel::allArrived() const
{
    const DayBookings::Shown day = shown();
    return !day.empty() && DayView::allArrived(day.deals);
}

bool DayModel::empty() const
{
    return shown().saysEmpty();
}

QString DayModel::emptyText() const
{
    return DayView::emptyText(repChosen(), shown().problem);
}

void DayModel::refresh()
{
    // replace stores the new deals in deals_ and tells whether they differed, so the loop below
    // can read deals_.
    if (!replace(deals_, shown().deals))
        return;
    QVariantList list;
    const QString portalID = session() ? session()->portalID() : QString();
    for (const HubSpotDeal& deal : deals_) {
        QVariantMap row = DayBookings::row(deal, portalID);
        row.insert(QStringLiteral("slot"), DayView::slot(deal));
        row.insert(QStringLiteral("name"), DayView::name(deal));
        row.insert(QStringLiteral("sold"), DayView::sold(deal));
        list.append(row);
    }
    rows_ = std::move(list);
    Q_EMIT rowsChanged();
}

void DayModel::step(int n)
{
    if (const std::optional<QDateTime> there = DayView::step(day_, n, zone()))
        setDay(*there);
}

void DayModel::today()
{
    setDay(QDateTime::currentDateTime());
}

} // namespace kestrove
