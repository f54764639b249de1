/*
 * Decides which waiting customers a floor list shows and how its site pills behave. The free
 * functions filter by site, then drop old check-ins nobody greeted; the button count, the wait
 * pill, the rows and the pill counts all rest on that same filter. The model feeds them from the
 * session's floor state, the seat's tier and the site picked here. Its changed signal runs
 * refresh, which emits rowsChanged and pillsChanged only for lists that differ. A tap either
 * stores the rep's site through the session or changes the local pick.
 */
#include "floor_panel.h"

#include "waiting_row.h"

#include <QVariantMap>

#include <algorithm>

namespace kestrove::FloorPanel {

bool isReal(const WaitingCustomer& person, const Greetings& greeted, const QDateTime& now)
{
    // A greeted customer stays whatever the age of the check-in; otherwise 89 minutes keeps it and
    // 90 drops it.
    return greeted.contains(person.id) || WaitingRow::minutesBetween(person.checkedInAt, now) < 90;
}

std::vector<WaitingCustomer> real(const std::vector<WaitingCustomer>& waiting, const Greetings& greeted,
    const QDateTime& now)
{
    std::vector<WaitingCustomer> kept;
    std::copy_if(waiting.begin(), waiting.end(), std::back_inserter(kept),
        [&](const WaitingCustomer& person) { return isReal(person, greeted, now); });
    return kept;
}

std::optional<QString> siteInView(bool isManager, const Picked& picked, const std::optional<QString>& mySite)
{
    // picked has two layers: the outer one says a pick was made, the inner one which site. A
    // manager's pick of "All" therefore returns none and does not fall through to mySite. A pick
    // held by someone who is not a manager is ignored.
    if (isManager && picked)
        return *picked;
    return mySite;
}

namespace {

std::vector<WaitingCustomer> atSite(const std::vector<WaitingCustomer>& waiting, const std::optional<QString>& site)
{
    if (!site)
        return waiting;
    std::vector<WaitingCustomer> kept;
    std::copy_if(waiting.begin(), waiting.end(), std::back_inserter(kept),
        [&](const WaitingCustomer& person) { return person.state == site; });
    return kept;
}

} // namespace

std::vector<WaitingCustomer> onFloor(const std::vector<WaitingCustomer>& waiting, const Greetings& greeted,
    const QDateTime& now, const std::optional<QString>& site)
{
    return real(atSite(waiting, site), greeted, now);
}

std::optional<qint64> longestWait(const std::vector<WaitingCustomer>& shown, const Greetings& greeted,
    const QDateTime& now)
{
    std::optional<qint64> longest;
    for (const WaitingCustomer& person : shown) {
        if (greeted.contains(person.id))
            continue;
        const qint64 waited = person.minutes(now);
        // value_or seeds the maximum with the first ungreeted wait. Waits of 12, 31 (greeted) and
        // 25 give 25.
        longest = std::max(longest.value_or(waited), waited);
    }
    return longest;
}

QString buttonText(qsizetype shown)
{
    if (shown == 0)
        return QStringLiteral("On the floor");
    return QString::number(shown) + QStringLiteral(" on the floor");
}

std::optional<QString> waitPill(const std::optional<qint64>& longestWait)
{
    if (!longestWait || *longestWait < 20)
        return std::nullopt;
    return QString::number(*longestWait) + QLatin1Char('m');
}

QString title(const std::optional<QString>& mySite)
{
    return mySite ? QStringLiteral("On the floor") : QStringLiteral("Where are you?");
}

std::vector<Pill> pills(bool isManager, const Picked& picked, const std::optional<QString>& mySite,
    const std::vector<WaitingCustomer>& waiting, const Greetings& greeted, const QDateTime& now)
{
    std::vector<Pill> shown;
    if (mySite && !isManager)
        return shown;
    // Nothing is selected before the rep's site is known; after, the pick or else the own site.
    const std::optional<QString> selected = picked ? *picked : mySite;
    const auto pill = [&](const std::optional<QString>& state, const QString& label) {
        // Both sides of the comparison are optional, so the "All" pill, whose state is none,
        // matches a picked "All". With own site NSW and no pick, NSW is selected.
        return Pill { state, label, mySite.has_value() && state == selected,
            qsizetype(real(atSite(waiting, state), greeted, now).size()) };
    };
    for (const QString& site : sites)
        shown.push_back(pill(site, site));
    if (isManager && mySite)
        shown.push_back(pill(std::nullopt, QStringLiteral("All")));
    return shown;
}

Tap tap(const std::optional<QString>& pillState, const std::optional<QString>& mySite)
{
    // "All" has no state to store, so it becomes a pick even while the rep's site is unknown.
    if (!mySite && pillState)
        return StoreSite { *pillState };
    return Pick { pillState };
}

} // namespace kestrove::FloorPanel

namespace kestrove {

FloorPanelModel::FloorPanelModel(QObject* parent) : ClockedModel(parent)
{
    // refresh must not emit changed itself, since this connection would call it again without end.
    connect(this, &ClockedModel::changed, this, &FloorPanelModel::refresh);
}

void FloorPanelModel::refresh()
{
    std::vector<WaitingCustomer> shown = this->shown();
    if (replace(shown_, shown)) {
        rows_ = recordList<WaitingCustomerRecord>(shown_);
        Q_EMIT rowsChanged();
    }
    QVariantList pills;
    for (const FloorPanel::Pill& pill : pillList())
        pills.append(QVariantMap { { QStringLiteral("label"), pill.label }, { QStringLiteral("selected"), pill.selected },
            { QStringLiteral("count"), pill.count } });
    if (replace(pills_, pills))
        Q_EMIT pillsChanged();
}

void FloorPanelModel::setSeatSession(QObject* seat)
{
    // Anything that is no SeatSession casts to null, and seat() then falls back to the session's
    // own seat, which is watched instead. The old connection goes first, so only one seat drives
    // changed.
    seat_ = qobject_cast<SeatSession*>(seat);
    disconnect(seatWatch_);
    if (SeatSession* watched = this->seat())
        seatWatch_ = connect(watched, &SeatSession::stateChanged, this, &FloorPanelModel::changed);
    Q_EMIT changed();
}

SeatSession* FloorPanelModel::seat() const
{
    if (seat_)
        return seat_;
    return session() ? session()->environment().seat : nullptr;
}

bool FloorPanelModel::isManager() const
{
    const SeatSession* seat = this->seat();
    return seat && seat->has(SeatSession::Tier::manager);
}

const std::optional<QString>& FloorPanelModel::mySite() const
{
    // The method returns a reference, so the empty answer has to outlive the call.
    static const std::optional<QString> none;
    return session() ? session()->floor()->mySite() : none;
}

std::vector<WaitingCustomer> FloorPanelModel::shown() const
{
    if (!session())
        return {};
    const FloorState& floor = *session()->floor();
    return FloorPanel::onFloor(
        floor.waiting(), floor.greeted(), now(), FloorPanel::siteInView(isManager(), picked_, floor.mySite()));
}

QString FloorPanelModel::buttonText() const
{
    return FloorPanel::buttonText(qsizetype(shown().size()));
}

QString FloorPanelModel::waitPill() const
{
    if (!session())
        return {};
    return FloorPanel::waitPill(FloorPanel::longestWait(shown(), session()->floor()->greeted(), now()))
        .value_or(QString());
}

QString FloorPanelModel::title() const
{
    return FloorPanel::title(mySite());
}

bool FloorPanelModel::needsSite() const
{
    return !mySite();
}

bool FloorPanelModel::loading() const
{
    return session() && session()->floor()->waitingLoading();
}

std::vector<FloorPanel::Pill> FloorPanelModel::pillList() const
{
    if (!session())
        return {};
    const FloorState& floor = *session()->floor();
    return FloorPanel::pills(isManager(), picked_, floor.mySite(), floor.waiting(), floor.greeted(), now());
}

void FloorPanelModel::tapPill(int index)
{
    // The index counts in the order of pills: the sites, then "All". The list is computed afresh,
    // and an index outside it is ignored.
    const std::vector<FloorPanel::Pill> pills = pillList();
    if (index < 0 || std::size_t(index) >= pills.size() || !session())
        return;
    const FloorPanel::Tap tap = FloorPanel::tap(pills[std::size_t(index)].state, mySite());
    if (const auto* store = std::get_if<FloorPanel::StoreSite>(&tap)) {
        // No changed is emitted here: picked_ is untouched, and follow watches the floor's
        // mySiteChanged.
        session()->setChosenSite(store->site);
        return;
    }
    // Assigning sets the outer optional even when site is none, which is how "All" differs from no
    // pick.
    picked_ = std::get<FloorPanel::Pick>(tap).site;
    Q_EMIT changed();
}

void FloorPanelModel::follow(SessionViewModel& session, QObject* context)
{
    FloorState* floor = session.floor();
    watch(floor, &FloorState::waitingChanged, context);
    watch(floor, &FloorState::greetedChanged, context);
    watch(floor, &FloorState::waitingLoadingChanged, context);
    watch(floor, &FloorState::mySiteChanged, context);
    // A seat set by setSeatSession keeps its own watch. Otherwise the watch moves to this
    // session's seat and is bound to context, so it ends with it.
    if (!seat_) {
        disconnect(seatWatch_);
        if (SeatSession* seat = session.environment().seat)
            seatWatch_ = connect(seat, &SeatSession::stateChanged, context, [this] { Q_EMIT changed(); });
    }
}

} // namespace kestrove
