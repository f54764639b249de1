// The floor, the day and the follow-ups.

#include "session_view_model.h"

#include "accounts/team.h"
#include "audio/customer_bench.h"
#include "boards/rep_figure.h"
#include "hubspot/hubspot_client.h"
#include "support/error_text.h"

#include <QHash>
#include <QJsonObject>
#include <QSettings>

#include <algorithm>
#include <limits>

namespace kestrove {
namespace {

constexpr int followUpDays = 7;
constexpr int followUpsAsked = 100;
constexpr int waitingAsked = 100;
constexpr int dayBookingsAsked = 60;

const QString testDriveStatus = QStringLiteral("test_drive_status");

// Built in place for the caller: a QSettings is a QObject and can be neither copied nor moved, so
// this works only while the return expression is a temporary and not a named local.
QSettings userDefaults()
{
    return QSettings(QStringLiteral("Kestrove"), QStringLiteral("Kestrove"));
}

// One key for each owner, so reps who share a machine keep separate picks: owner 42 reads and
// writes "site-42".
QString siteKey(const QString& ownerID)
{
    return QStringLiteral("site-") + ownerID;
}

// Whether `since` is less than `window` before `now`.
bool within(const std::optional<QDateTime>& since, const QDateTime& now, std::chrono::seconds window)
{
    // A time that was never set is not within the window, which forces a read. The bound is
    // strict: with a window of 60 s, 59,999 ms still counts and 60,000 ms does not.
    return since && since->msecsTo(now) < std::chrono::milliseconds(window).count();
}

// Writes one test-drive status on a deal; a failure is not reported.
QCoro::Task<> writeStatus(HubSpotClient client, QString dealID, QString status)
{
    // The arguments are taken by value, so the coroutine still owns them while the update is
    // awaited, whatever happens to the caller's.
    QJsonObject properties;
    properties.insert(testDriveStatus, status);
    try {
        co_await client.updateDeal(dealID, properties);
    } catch (const std::exception&) {
    }
}

} // namespace

// Steps by calendar date, not by 24 hours, so a day of 23 or 25 hours at a clock change still ends
// where the next one starts in the same zone. If that moment is not valid, start comes back and
// the range is empty.
QDateTime SessionViewModel::dayAfter(const QDateTime& start)
{
    const QDateTime end = start.date().addDays(1).startOfDay(start.timeZone());
    return end.isValid() ? end : start;
}

QCoro::Task<> SessionViewModel::loadFollowUps(bool force)
{
    // Taken before the first wait and tested after it, before any member is touched again.
    const Reading read = reading();
    if (!force && within(floor_->followUpsRead, now(), followUpsKept))
        co_return;
    const QString owner = settings_->ownerID();
    if (readiness_->hubSpotToken().isEmpty() || owner.isEmpty()) {
        floor_->setFollowUps({}, 0);
        floor_->setFollowUpProblem(QStringLiteral("Pick your name in Settings first."));
        floor_->setFollowUpsOf(owner);
        co_return;
    }
    floor_->setFollowUpsLoading(true);
    std::optional<HubSpotClient::FollowUps> found;
    QString failure;
    try {
        found = co_await client().followUps(owner, followUpDays, followUpsAsked);
    } catch (const std::exception& error) {
        failure = describeError(error);
    }
    if (!read)
        co_return;
    // Cleared before the owner is compared; otherwise a change of rep during the read would leave
    // the loading mark on.
    floor_->setFollowUpsLoading(false);
    // Another rep's contacts are never shown as this one's.
    if (owner != settings_->ownerID())
        co_return;
    if (!found) {
        // The list stays on screen, but it is not fresh: the next call reads again.
        floor_->followUpsRead.reset();
        floor_->setFollowUpProblem(QStringLiteral("Couldn't read your contacts: ") + failure);
        floor_->setFollowUpsOf(owner);
        co_return;
    }
    // Noted now, because the next statement moves the people out. The total is capped when
    // narrowed to int: 3,000,000,000 would be shown as 2,147,483,647.
    const bool nobody = found->people.empty();
    floor_->setFollowUps(
        std::move(found->people), int(std::min<qint64>(found->total, std::numeric_limits<int>::max())));
    floor_->setFollowUpProblem(nobody
            ? std::optional<QString>(QStringLiteral("Nobody to chase. Everyone who came in this week is booked."))
            : std::nullopt);
    floor_->setFollowUpsOf(owner);
    // Stamped only on success, so the age check above never holds back a retry after a failure.
    floor_->followUpsRead = now();
}

QCoro::Task<> SessionViewModel::peekAtFloor()
{
    if (within(floor_->floorRead, now(), peekKept))
        co_return;
    // Stamped before the read, so a second peek during the wait returns at once instead of asking
    // again. A read that fails also uses up the interval.
    floor_->floorRead = now();
    co_await loadWaiting();
}

QCoro::Task<> SessionViewModel::watchTheFloor()
{
    if (floor_->watch)
        co_return;
    const QPointer<SessionViewModel> self(this);
    // This object's lifetime is the watch: while it exists no second loop starts, the sleep is
    // tied to it, and deleting it stops the loop. As a child of the view model it goes when that
    // does.
    auto* watch = new QObject(this);
    floor_->watch = watch;
    // The loop follows its own object, not floor_->watch. After a stop and a new start that field
    // holds the new loop's object, and the old loop would carry on beside it.
    const QPointer<QObject> watching(watch);
    for (;;) {
        co_await loadWaiting();
        if (!self)
            co_return;
        floor_->floorRead = now();
        if (!watching)
            co_return;
        co_await environment_.sleep(floorWatchInterval, watch);
        // Stopped while asleep: the wait ends at once and no further read is made.
        if (!self || !watching)
            co_return;
    }
}

void SessionViewModel::stopWatchingTheFloor()
{
    // Harmless when no watch is running, as deleting null does nothing. A loop that is in the
    // middle of a read finishes that read, then sees its object gone and ends.
    delete floor_->watch.data();
}

QCoro::Task<> SessionViewModel::warmTheFloor()
{
    const Reading read = reading();
    if (!floor_->waiting().empty())
        co_return;
    co_await loadWaiting();
    if (read)
        floor_->floorRead = now();
}

QCoro::Task<> SessionViewModel::loadWaiting()
{
    const Reading read = reading();
    if (readiness_->hubSpotToken().isEmpty())
        co_return;
    // Only an empty list shows as loading; a refresh leaves the customers on screen undisturbed.
    floor_->setWaitingLoading(floor_->waiting().empty());
    // Both reads run side by side; their results are taken in this order.
    QCoro::Task<std::vector<HubSpotClient::Waiting>> waitingRead = client().waitingNow(waitingAsked);
    const QPointer<Team> team(environment_.team);
    // QCoro tasks start when called, so both requests are already out before the first await.
    // Without a team, a coroutine that returns an empty list stands in, and the code below needs
    // no second path.
    QCoro::Task<QList<Team::Greeting>> greetingsRead
        = team ? team->greetings() : []() -> QCoro::Task<QList<Team::Greeting>> { co_return {}; }();
    std::optional<std::vector<HubSpotClient::Waiting>> waiting;
    try {
        waiting = co_await waitingRead;
    } catch (const std::exception&) {
    }
    const QList<Team::Greeting> greetings = co_await greetingsRead;
    if (!read)
        co_return;
    // A failed read keeps the list (and still tells the screens).
    floor_->setWaiting(waiting ? std::move(*waiting) : floor_->waiting());
    QMap<QString, Team::Greeting> greeted;
    for (const Team::Greeting& greeting : greetings)
        greeted.insert(greeting.deal, greeting); // the newest greeting of a deal wins
    floor_->setGreeted(std::move(greeted));
    floor_->setWaitingLoading(false);
}

std::optional<QString> SessionViewModel::chosenSite() const
{
    // No value means nothing was stored; a stored empty string is returned as it is, and loadSite
    // treats both as no pick.
    const QVariant stored = userDefaults().value(siteKey(settings_->ownerID()));
    if (!stored.isValid())
        return std::nullopt;
    return stored.toString();
}

void SessionViewModel::setChosenSite(const std::optional<QString>& site)
{
    QSettings defaults = userDefaults();
    if (site)
        defaults.setValue(siteKey(settings_->ownerID()), *site);
    else
        defaults.remove(siteKey(settings_->ownerID()));
    defaults.sync();
    floor_->setMySite(site);
}

void SessionViewModel::setChosenSiteValue(const QVariant& site)
{
    const QString text = site.toString();
    setChosenSite(site.isNull() || text.isEmpty() ? std::nullopt : std::optional<QString>(text));
}

std::optional<QString> SessionViewModel::commonestSite() const
{
    QHash<QString, int> counts;
    std::optional<QString> commonest;
    int most = 0;
    for (const CommissionStatement::Earning& earning : pay_->pay().deals) {
        if (!earning.state || earning.state->isEmpty())
            continue;
        const int count = ++counts[*earning.state];
        // A tie goes to the state that reached the count first: for A, B, B, A the second B makes
        // 2, and the last A only equals it, so B is returned. With no usable state the result is
        // empty.
        if (count > most) {
            most = count;
            commonest = earning.state;
        }
    }
    return commonest;
}

QCoro::Task<> SessionViewModel::loadSite()
{
    const Reading read = reading();
    const QString owner = settings_->ownerID();
    if (readiness_->hubSpotToken().isEmpty() || owner.isEmpty())
        co_return;
    const std::optional<QString> chosen = chosenSite();
    // A stored pick wins without asking the CRM.
    if (chosen && !chosen->isEmpty()) {
        floor_->setMySite(chosen);
        co_return;
    }
    std::optional<QString> site;
    try {
        site = co_await client().site(owner);
    } catch (const std::exception&) {
    }
    if (!read || owner != settings_->ownerID())
        co_return;
    // The rep may have picked a showroom while the CRM was asked: the pick stands.
    const std::optional<QString> picked = chosenSite();
    if (picked && !picked->isEmpty())
        co_return;
    // Falls back to the rep's own deals when the CRM fails or names no site; that can be empty
    // too.
    floor_->setMySite(site ? site : commonestSite());
}

QCoro::Task<> SessionViewModel::loadDay(QDateTime day, bool force)
{
    const Reading read = reading();
    const QString owner = settings_->ownerID();
    if (readiness_->hubSpotToken().isEmpty() || owner.isEmpty()) {
        floor_->setDayBookings({});
        floor_->setDayOfBookings(std::nullopt);
        co_return;
    }
    const QDateTime start = RepFigure::startOfToday(day);
    if (!force && floor_->dayShown == start)
        co_return;
    // Set before the read, so asking for the same day again while it is under way returns early.
    floor_->dayShown = start;
    floor_->setDayLoading(true);
    // Example: Monday is request 1 and Tuesday request 2. If Monday answers last, 1 no longer
    // equals 2, and it leaves without touching the list or the loading mark, which belong to
    // Tuesday's request.
    const int request = ++floor_->dayRequest;
    const QDateTime end = dayAfter(start);
    std::optional<std::vector<HubSpotDeal>> bookings;
    QString failure;
    try {
        bookings = co_await client().bookings(start, end, owner, std::nullopt, dayBookingsAsked);
    } catch (const std::exception& error) {
        failure = describeError(error);
    }
    // Only the day asked for last is published.
    if (!read || request != floor_->dayRequest)
        co_return;
    if (bookings) {
        floor_->setDayBookings(std::move(*bookings));
        floor_->setDayOfBookings(start);
        floor_->setDayProblem(std::nullopt);
    } else {
        // The list keeps the day it was read for, and this day is read again next time.
        floor_->dayShown.reset();
        floor_->setDayProblem(QStringLiteral("Couldn't read the bookings: ") + failure);
    }
    floor_->setDayLoading(false);
}

void SessionViewModel::markNoShow(const HubSpotDeal& deal, bool rebooking)
{
    if (readiness_->hubSpotToken().isEmpty())
        return;
    const QString status = rebooking ? QStringLiteral("Attempting Rebook") : QStringLiteral("No Show");
    // Everything is passed as a parameter and nothing captured: parameters are copied into the
    // coroutine, while captures would die with the lambda at the end of this statement. The status
    // is written even if the view model goes meanwhile; only the reload needs it. That reload is
    // forced, because today may already be the day shown.
    [](QPointer<SessionViewModel> self, HubSpotClient client, QString dealID, QString status) -> QCoro::Task<> {
        co_await writeStatus(client, dealID, status);
        if (self)
            co_await self->loadDay(self->now(), true);
    }(this, client(), deal.id(), status);
}

void SessionViewModel::markNoShow(const QVariant& deal, bool rebooking)
{
    if (const std::optional<HubSpotDeal> booked = recordOf<DealRecord>(deal))
        markNoShow(*booked, rebooking);
}

void SessionViewModel::markDone(const QString& dealID)
{
    if (readiness_->hubSpotToken().isEmpty())
        return;
    [](QPointer<SessionViewModel> self, HubSpotClient client, QString dealID) -> QCoro::Task<> {
        co_await writeStatus(client, dealID, QStringLiteral("Test Drive Done"));
        // The list is read again whether or not the write succeeded, so it shows what the CRM
        // holds.
        if (self)
            co_await self->loadWaiting();
    }(this, client(), dealID);
}

void SessionViewModel::record(const WaitingCustomer& waiting)
{
    if (bench_->isRecording())
        return;
    desk_->setManualEntry(waiting.reference);
    // A customer who did not start is nobody's: greeted, every floor would show them as taken.
    if (!addCustomer(waiting.reference, false))
        return;
    // The greeting is awaited before the reload, so the new read of the greetings can include it.
    [](QPointer<SessionViewModel> self, QPointer<Team> team, QString dealID, QString rep) -> QCoro::Task<> {
        if (team)
            co_await team->greet(dealID, rep);
        if (self)
            co_await self->loadWaiting();
    }(this, environment_.team, waiting.id, settings_->repName());
}

} // namespace kestrove
