// The manager and national boards: sold-deal lists kept in the deal cache per board window and
// brought up to date with what changed since the last read.

#include "session_view_model.h"

#include "boards/rep_figure.h"
#include "hubspot/deal_cache.h"
#include "hubspot/hubspot_client.h"
#include "support/error_text.h"

namespace kestrove {
namespace {

constexpr int nationalAsked = 2000;
constexpr int vasBoardAsked = 500;
constexpr int checkedInAsked = 60;
constexpr int diaryAsked = 100;

const QString nationalKey = QStringLiteral("national");
const QString soldKey = QStringLiteral("sold");

QString seconds(const QDateTime& moment)
{
    return QString::number(moment.toSecsSinceEpoch());
}

} // namespace

void SessionViewModel::dropEndedWindows()
{
    // A month's national list serves that month alone. A value-added window starts at a day (today,
    // yesterday, a week back) or at the month's first: only the month's own window is asked for
    // again on another day, so the others go once a day has passed without a read.
    const QDateTime at = now();
    const QString month = seconds(RepFigure::startOfMonth(at));
    const QDateTime today = RepFigure::startOfToday(at);
    const QHash<QString, QDateTime> synced = dealCache_->syncTimes();
    for (auto entry = synced.constBegin(); entry != synced.constEnd(); ++entry) {
        const QStringList parts = entry.key().split(u'|');
        const bool endedMonth = parts.size() == 2 && parts[0] == nationalKey && parts[1] != month;
        const bool unusedWindow
            = parts.size() == 4 && parts[0] == soldKey && parts[2] != month && entry.value() < today;
        if (endedMonth || unusedWindow)
            dealCache_->forget(entry.key());
    }
}

QCoro::Task<std::optional<std::vector<HubSpotDeal>>> SessionViewModel::refreshSold(
    SoldWindow window, std::function<void(const std::vector<HubSpotDeal>&)> preview)
{
    const Reading read = reading();
    const std::optional<DealCache::Entry> cached = dealCache_->entry(window.key);
    if (cached && !cached->deals.empty())
        preview(cached->deals);
    std::optional<QDateTime> modifiedSince;
    if (cached)
        modifiedSince = cached->synced.addSecs(-syncOverlap.count());
    const HubSpotClient crm = client();
    std::optional<std::vector<HubSpotDeal>> fresh;
    QSet<QString> gone;
    try {
        fresh = co_await crm.dealsSold(
            window.since, window.until, std::nullopt, window.state, window.limit, window.lean, modifiedSince);
        // A changed deal that is no longer sold (cancelled, returned) is not among the fresh ones:
        // it is asked for apart, so that the list loses it.
        if (modifiedSince)
            gone = co_await crm.dealsNoLongerSold(window.since, window.until, window.state, *modifiedSince, window.limit);
    } catch (const std::exception&) {
        fresh.reset();
    }
    if (!read || !fresh)
        co_return std::nullopt;
    const QDateTime at = now();
    if (!modifiedSince) {
        dealCache_->replace(*fresh, window.key, at);
    } else {
        dealCache_->merge(*fresh, window.key, at);
        if (!gone.isEmpty()) {
            QSet<QString> kept;
            const std::optional<DealCache::Entry> merged = dealCache_->entry(window.key);
            for (const HubSpotDeal& deal : merged->deals)
                if (!gone.contains(deal.id()))
                    kept.insert(deal.id());
            dealCache_->keep(kept, window.key);
        }
    }
    std::optional<DealCache::Entry> stored = dealCache_->entry(window.key);
    co_return stored ? std::move(stored->deals) : std::move(*fresh);
}

QCoro::Task<> SessionViewModel::loadExecutive()
{
    const Reading read = reading();
    if (readiness_->hubSpotToken().isEmpty() || boards_->executiveLoading())
        co_return;
    const QDateTime at = now();
    const std::optional<QDateTime>& last = boards_->executiveReadAt;
    if (last && last->msecsTo(at) < std::chrono::milliseconds(executiveKept).count())
        co_return;
    boards_->executiveReadAt = at;
    boards_->setExecutiveLoading(true);
    dropEndedWindows();
    const QDateTime month = RepFigure::startOfMonth(at);
    const auto draw = [this](const std::vector<HubSpotDeal>& deals) {
        boards_->setExecutive(ExecutiveBoard::from(deals, build_->plan()));
    };
    SoldWindow window;
    window.key = nationalKey + u'|' + seconds(month);
    window.since = month;
    window.limit = nationalAsked;
    window.lean = true;
    const std::optional<std::vector<HubSpotDeal>> deals = co_await refreshSold(window, draw);
    if (!read)
        co_return;
    if (deals)
        draw(*deals);
    boards_->setExecutiveLoading(false);
}

QCoro::Task<> SessionViewModel::loadVASBoard(
    std::optional<QString> state, std::optional<QDateTime> since, std::optional<QDateTime> until)
{
    const Reading read = reading();
    if (readiness_->hubSpotToken().isEmpty())
        co_return;
    const QDateTime start = since.value_or(RepFigure::startOfToday(now()));
    const QUuid request = QUuid::createUuid();
    boards_->vasRequest = request;
    boards_->setVasLoading(true);
    const auto latest = [this, request] { return boards_->vasRequest == request; };
    dropEndedWindows();
    const QString key = soldKey + u'|' + state.value_or(QStringLiteral("all")) + u'|' + seconds(start) + u'|'
        + (until ? seconds(*until) : QStringLiteral("0"));
    // The cached board keeps the floor figures on screen while the rest is read.
    const auto preview = [this, latest](const std::vector<HubSpotDeal>& deals) {
        VASBoard board = VASBoard::from(deals);
        board.checkedIn = boards_->vas().checkedIn;
        board.booked = boards_->vas().booked;
        if (latest())
            boards_->setVas(std::move(board));
    };
    SoldWindow window;
    window.key = key;
    window.since = start;
    window.until = until;
    window.state = state;
    window.limit = vasBoardAsked;
    const std::optional<std::vector<HubSpotDeal>> deals = co_await refreshSold(window, preview);
    if (!read)
        co_return;
    if (!deals || !latest()) {
        if (latest())
            boards_->setVasLoading(false);
        co_return;
    }
    VASBoard board = VASBoard::from(*deals);
    boards_->setVas(board);
    boards_->setVasLoading(false);

    // The two floor figures, read side by side; a count that fails stays unknown.
    const HubSpotClient crm = client();
    QCoro::Task<std::vector<HubSpotDeal>> checkedInRead
        = crm.checkedInDeals(std::nullopt, start, until, state, checkedInAsked);
    QCoro::Task<qint64> bookedRead = crm.countBookings(start, until, state);
    std::optional<int> checkedIn;
    std::optional<int> booked;
    try {
        checkedIn = int((co_await checkedInRead).size());
    } catch (const std::exception&) {
    }
    try {
        booked = int(co_await bookedRead);
    } catch (const std::exception&) {
    }
    if (!read || !latest())
        co_return;
    board.checkedIn = checkedIn;
    board.booked = booked;
    boards_->setVas(std::move(board));
}

QCoro::Task<> SessionViewModel::loadFloorDay(std::optional<QString> state, QDateTime day)
{
    const Reading read = reading();
    if (readiness_->hubSpotToken().isEmpty())
        co_return;
    boards_->setFloorLoading(true);
    const int request = ++boards_->floorRequest;
    const QDateTime start = RepFigure::startOfToday(day);
    std::optional<std::vector<HubSpotDeal>> bookings;
    QString failure;
    try {
        bookings = co_await client().bookings(start, dayAfter(start), std::nullopt, state, diaryAsked);
    } catch (const std::exception& error) {
        failure = describeError(error);
    }
    // Only the day and state asked for last are published.
    if (!read || request != boards_->floorRequest)
        co_return;
    if (bookings) {
        boards_->setFloorBookings(std::move(*bookings));
        boards_->setFloorBookingsDay(start);
        boards_->setFloorBookingsState(state);
        boards_->setFloorProblem(std::nullopt);
    } else {
        // The diary keeps the day and state it was read for.
        boards_->setFloorProblem(QStringLiteral("Couldn't read the bookings: ") + failure);
    }
    boards_->setFloorLoading(false);
}

QString SessionViewModel::name(const QString& ownerID) const
{
    for (const SalesPerson& person : readiness_->salesPeople())
        if (person.id() == ownerID)
            return person.name;
    return QStringLiteral("Rep ") + ownerID;
}

} // namespace kestrove
