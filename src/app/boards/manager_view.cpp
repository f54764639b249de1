/*
 * Turns the value-added figures and the diary into ready-to-show texts, colours and bar fills, and
 * serves them to QML. The ManagerView functions take their input, the current moment included, as
 * arguments and keep no state. ManagerModel holds the chosen site and period and reads the figures
 * from the session when a getter runs. reload() asks the session to load, the session's state
 * objects signal the change, and follow() passes that on so QML reads the getters again. assign()
 * has no effect until follow() has run for a session, and a change of site or period loads only
 * after shown().
 */
#include "manager_view.h"

#include "board_text.h"
#include "dollar_texts.h"
#include "diary.h"
#include "session_view_model.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace kestrove::ManagerView {

namespace {

// A case with its raw value and its case name.
template <class Case> struct Named {
    Case value;
    // Shown in the picker and, for a site, sent as the state code of the loads.
    const char* raw;
    // Accepted on input only; raw() does not give it back.
    const char* name;
};

// raw() indexes this table by the enum's integer value, so the rows must stay in the order of
// Site; a new site needs its row at the same position.
constexpr Named<Site> siteRows[] = {
    { Site::qld, "QLD", "qld" },
    { Site::vic, "VIC", "vic" },
    { Site::nsw, "NSW", "nsw" },
    { Site::national, "CEO", "national" },
};

// Indexed by raw() as well, so the rows follow the order of Period.
constexpr Named<Period> periodRows[] = {
    { Period::today, "Today", "today" },
    { Period::yesterday, "Yesterday", "yesterday" },
    { Period::week, "7 days", "week" },
    { Period::month, "Month", "month" },
};

// The array size is deduced, so one search serves both tables. The comparison is case-sensitive:
// "QLD" and "qld" match, "Qld" gives none.
template <class Case, std::size_t count>
std::optional<Case> named(const Named<Case> (&rows)[count], const QString& text)
{
    for (const Named<Case>& row : rows)
        if (text == QLatin1String(row.raw) || text == QLatin1String(row.name))
            return row.value;
    return std::nullopt;
}

// A count the controller could not read shows the dash.
QString countOrDash(std::optional<int> value)
{
    return value ? BoardText::count(*value) : BoardText::dash;
}

// The first moment of `date` in `zone`, or none when the zone has no such day.
std::optional<QDateTime> startOf(QDate date, const QTimeZone& zone)
{
    // Where a clock change skips midnight, startOfDay gives the first moment that does exist, so
    // the result need not read 00:00.
    const QDateTime start = date.startOfDay(zone);
    return start.isValid() ? std::optional(start) : std::nullopt;
}

} // namespace

QString raw(Site site)
{
    return QLatin1String(siteRows[int(site)].raw);
}

QString raw(Period period)
{
    return QLatin1String(periodRows[int(period)].raw);
}

std::optional<Site> siteFrom(const QString& text)
{
    return named(siteRows, text);
}

std::optional<Period> periodFrom(const QString& text)
{
    return named(periodRows, text);
}

Range range(Period period, const QDateTime& now, const QTimeZone& zone)
{
    // The date is taken after the conversion to the zone, since it can differ from the date in
    // `now`: 20:00 UTC on 11 December is already 12 December in a zone ten hours ahead.
    const QDate today = now.toTimeZone(zone).date();
    const QDateTime start = today.startOfDay(zone);
    switch (period) {
    case Period::today:
        return { start, std::nullopt };
    case Period::yesterday:
        // The end is the very moment at which today's window begins, so the two windows meet
        // without a gap. If the zone lacks that day, the fallback makes both ends equal and the
        // window empty.
        return { startOf(today.addDays(-1), zone).value_or(start), start };
    case Period::week:
        // Counted in calendar days, not in blocks of 24 hours, so a clock change does not shift
        // the start: on 12 December the window opens at the start of 5 December.
        return { startOf(today.addDays(-7), zone).value_or(start), std::nullopt };
    case Period::month:
        return { startOf(QDate(today.year(), today.month(), 1), zone).value_or(start), std::nullopt };
    }
    // Each named period has returned by now; a value outside the enum gets today's window.
    return { start, std::nullopt };
}

QString title(Site site)
{
    return site == Site::national ? QStringLiteral("The country") : QStringLiteral("The floor");
}

QString subtitle(Site site, Period period, const QDateTime& now)
{
    const QLocale locale;
    const QDate today = now.date();
    if (site == Site::national)
        return BoardText::dateParts(today, u"My", locale) + QStringLiteral(" so far");
    // The weekday is that of `now` whatever the period, so on a Saturday the yesterday period
    // reads "Yesterday · Saturday".
    return raw(period) + QStringLiteral(" · ") + locale.dayName(today.dayOfWeek(), QLocale::LongFormat);
}

int columnWidth(Site site)
{
    return site == Site::national ? 880 : 720;
}

std::array<std::vector<Tile>, 2> tiles(const VASBoard& board)
{
    using namespace BoardText;
    // The empty case is tested before the value is read, which keeps two states apart: no value
    // shows the dash, 0 shows "…", and 3 shows its count.
    const std::optional<int>& checkedIn = board.checkedIn;
    // Below one check-in the count is still to come, not none.
    const QString checkedInText = !checkedIn ? dash : *checkedIn < 1 ? QStringLiteral("…") : count(*checkedIn);
    return { {
        {
            { QStringLiteral("drives booked"), countOrDash(board.booked), QStringLiteral("accent") },
            { QStringLiteral("checked in"), checkedInText, QStringLiteral("accent") },
            { QStringLiteral("cars sold"), count(board.deals), QStringLiteral("good") },
            { QStringLiteral("closing rate"), percent(board.closingRate()), QStringLiteral("delivered") },
            { QStringLiteral("finance pen."), percent(board.financePenetration()), QStringLiteral("inHouse") },
        },
        {
            { QStringLiteral("in-house finance"), count(board.inHouse), QStringLiteral("inHouse") },
            { QStringLiteral("BYO finance"), count(board.bringYourOwn), QStringLiteral("byoFinance") },
            { QStringLiteral("sold online"), count(board.online), QStringLiteral("accent") },
            { QStringLiteral("interstate"), count(board.interstate), QStringLiteral("accent") },
            { QStringLiteral("VAS taken"), DollarTexts::dollars(board.revenue), QStringLiteral("good") },
            { QStringLiteral("sold bare"), count(board.bare),
                board.bare < 1 ? QStringLiteral("secondary") : QStringLiteral("warning") },
        },
    } };
}

std::vector<ProductRow> products(const VASBoard& board)
{
    std::vector<ProductRow> rows;
    for (const VASBoard::Line& line : board.lines) {
        // An unsold product keeps its row but is toned down: secondary colours, a dash for the
        // figure, and no revenue text or fill colour.
        const bool sold = line.sold >= 1;
        // A product sold more than once a car would run past the track; it is drawn full.
        const double fill = std::isnan(line.attachment) ? 0 : std::clamp(line.attachment, 0.0, 1.0);
        // The figure is made from the unclamped attachment: at 1.3 the bar stops at 1 while the
        // text still gets 1.3.
        rows.push_back({
            line.product,
            sold ? QStringLiteral("primary") : QStringLiteral("secondary"),
            fill,
            sold ? QStringLiteral("good") : QString(),
            sold ? BoardText::percent(line.attachment) : BoardText::dash,
            sold ? QStringLiteral("good") : QStringLiteral("secondary"),
            sold ? DollarTexts::dollars(line.revenue) : QString(),
        });
    }
    return rows;
}

// Places follow the order of board.reps, which is not sorted here. Reps with equal figures still
// get successive places, and a board without reps gives no rows.
std::vector<RepRow> reps(const VASBoard& board, const std::function<QString(const QString&)>& nameFor)
{
    std::vector<RepRow> rows;
    int place = 0;
    for (const VASBoard::RepLine& rep : board.reps) {
        rows.push_back({
            QString::number(++place),
            nameFor(rep.ownerID),
            rep.inHouse >= 1 ? QString::number(rep.inHouse) + QStringLiteral(" in-house") : QString(),
            DollarTexts::dollars(rep.vas),
            BoardText::count(rep.cars),
        });
    }
    return rows;
}

QString comingNext(Site site)
{
    return raw(site) + QStringLiteral(" is coming next");
}

} // namespace kestrove::ManagerView

namespace kestrove {

namespace {

QVariantMap tileMap(const ManagerView::Tile& tile)
{
    return { { "label", tile.label }, { "value", tile.value }, { "colour", tile.colour } };
}

} // namespace

ManagerModel::ManagerModel(QObject* parent) : ScreenModel(parent)
{
    // A new or lost session changes what the getters return even if no figure was loaded, so the
    // signals of all session-backed properties go out. The subtitle is among them because it takes
    // the time from the session. The assigner goes first, as it was built on the session that is
    // now gone.
    connect(this, &ScreenModel::sessionChanged, this, [this] {
        if (!session())
            assigner_.reset();
        Q_EMIT headerChanged();
        Q_EMIT boardChanged();
        Q_EMIT diaryChanged();
        Q_EMIT vasLoadingChanged();
        Q_EMIT floorLoadingChanged();
    });
}

ManagerModel::~ManagerModel() = default;

// Ties the model to one session. The connections are bound to `context` and end when it is
// destroyed, so handlers for an earlier session do not pile up if each session has its own
// context.
void ManagerModel::follow(SessionViewModel& session, QObject* context)
{
    BoardsState* boards = session.boards();
    connect(boards, &BoardsState::vasChanged, context, [this] { Q_EMIT boardChanged(); });
    // The loop works because these signals share one member-pointer type, and the badge, rows,
    // text and assign state all hang on diaryChanged.
    for (auto signal : { &BoardsState::floorBookingsChanged, &BoardsState::floorProblemChanged,
             &BoardsState::assigningChanged })
        connect(boards, signal, context, [this] { Q_EMIT diaryChanged(); });
    connect(boards, &BoardsState::vasLoadingChanged, context, [this] { Q_EMIT vasLoadingChanged(); });
    connect(boards, &BoardsState::floorLoadingChanged, context, [this] { Q_EMIT floorLoadingChanged(); });
    // Names come from the sales people.
    connect(session.readiness(), &ReadinessState::salesPeopleChanged, context, [this] {
        Q_EMIT boardChanged();
        Q_EMIT diaryChanged();
    });
    // Replaces the assigner of an earlier session. Its callbacks hold guarded pointers, so one
    // that runs after the model or session is destroyed yields no day or loads nothing. The day is
    // asked for at call time and thus follows the current site and period.
    assigner_ = std::make_unique<Assigner>(
        session,
        [self = QPointer<ManagerModel>(this)] { return self ? self->diaryDay() : std::nullopt; },
        [held = QPointer<SessionViewModel>(&session)](QString state, QDateTime day) -> QCoro::Task<> {
            if (held)
                co_await held->loadFloorDay(state, day);
        });
}

void ManagerModel::setSite(const QString& site)
{
    // Unknown text and the current site both end here without a signal, so writing "qld" while QLD
    // is chosen does not reload.
    const std::optional<ManagerView::Site> chosen = ManagerView::siteFrom(site);
    if (!chosen || *chosen == site_)
        return;
    // Stored before the signals go out, because QML reads the getters again while they are being
    // emitted.
    site_ = *chosen;
    Q_EMIT siteChanged();
    Q_EMIT headerChanged();
    // Before the page is shown the choice is only remembered. The returned task is dropped on
    // purpose-free terms: a QCoro task starts at once and runs on without its handle.
    if (shown_)
        reload();
}

void ManagerModel::setPeriod(const QString& period)
{
    const std::optional<ManagerView::Period> chosen = ManagerView::periodFrom(period);
    if (!chosen || *chosen == period_)
        return;
    // The board signals are not sent here: the tiles and rows come from the session's state, and
    // follow() reports when that changes.
    period_ = *chosen;
    Q_EMIT periodChanged();
    Q_EMIT headerChanged();
    if (shown_)
        reload();
}

QStringList ManagerModel::sites() const
{
    QStringList raws;
    for (const ManagerView::Site site : ManagerView::sites)
        raws << ManagerView::raw(site);
    return raws;
}

QStringList ManagerModel::periods() const
{
    QStringList raws;
    for (const ManagerView::Period period : ManagerView::periods)
        raws << ManagerView::raw(period);
    return raws;
}

QString ManagerModel::subtitle() const
{
    return ManagerView::subtitle(site_, period_, session() ? session()->now() : QDateTime::currentDateTime());
}

QString ManagerModel::content() const
{
    switch (site_) {
    case ManagerView::Site::qld:
        return QStringLiteral("live");
    case ManagerView::Site::national:
        return QStringLiteral("national");
    default:
        return QStringLiteral("coming");
    }
}

QVariantList ManagerModel::tiles() const
{
    QVariantList rows;
    if (!session())
        return rows;
    for (const auto& row : ManagerView::tiles(session()->boards()->vas())) {
        QVariantList tiles;
        for (const ManagerView::Tile& tile : row)
            tiles << tileMap(tile);
        // The explicit QVariant keeps the row nested. Appending the bare list would join its
        // elements on, giving one flat list of tiles instead of two rows.
        rows << QVariant(tiles);
    }
    return rows;
}

QVariantList ManagerModel::products() const
{
    QVariantList rows;
    if (!session())
        return rows;
    for (const ManagerView::ProductRow& row : ManagerView::products(session()->boards()->vas())) {
        rows << QVariantMap { { "product", row.product }, { "nameColour", row.nameColour }, { "fill", row.fill },
            { "fillColour", row.fillColour }, { "figure", row.figure }, { "figureColour", row.figureColour },
            { "revenue", row.revenue } };
    }
    return rows;
}

QVariantList ManagerModel::reps() const
{
    QVariantList rows;
    if (!session())
        return rows;
    const auto name = [this](const QString& id) { return nameFor(id); };
    for (const ManagerView::RepRow& row : ManagerView::reps(session()->boards()->vas(), name)) {
        rows << QVariantMap { { "place", row.place }, { "name", row.name }, { "inHouse", row.inHouse },
            { "vas", row.vas }, { "cars", row.cars } };
    }
    return rows;
}

QVariantMap ManagerModel::badge() const
{
    // A read problem hides the badge too, so it cannot describe bookings whose rows are withheld.
    if (!session() || session()->boards()->floorProblem())
        return {};
    const std::optional<ManagerView::Badge> badge = ManagerView::diaryBadge(session()->boards()->floorBookings());
    if (!badge)
        return {};
    return { { "text", badge->text }, { "colour", badge->colour } };
}

QVariantList ManagerModel::drives() const
{
    QVariantList rows;
    // A day that could not be read shows why, not another day's rows.
    if (!session() || session()->boards()->floorProblem())
        return rows;
    const auto name = [this](const QString& id) { return nameFor(id); };
    for (const ManagerView::DriveRow& row : ManagerView::drives(session()->boards()->floorBookings(), name)) {
        rows << QVariantMap { { "id", row.id }, { "slot", row.slot }, { "image", row.image },
            { "customer", row.customer }, { "arrived", row.arrived }, { "vehicle", row.vehicle },
            { "assigned", row.assigned }, { "owner", row.owner }, { "ownerName", row.ownerName },
            { "ownerColour", row.ownerColour },
            { "ownerSymbol", row.ownerSymbol }, { "divider", row.divider } };
    }
    return rows;
}

QString ManagerModel::diaryText() const
{
    // Without a session there is no problem to report, so the page reads as an empty day.
    if (!session())
        return ManagerView::nothingBooked;
    const BoardsState* boards = session()->boards();
    return ManagerView::diaryText(boards->floorBookings().empty(), boards->floorProblem());
}

QVariantList ManagerModel::salesPeople() const
{
    QVariantList people;
    if (!session())
        return people;
    for (const SalesPerson& person : session()->readiness()->salesPeople())
        people << QVariantMap { { "id", person.id() }, { "name", person.name } };
    return people;
}

QString ManagerModel::assigning() const
{
    return session() ? session()->boards()->assigning().value_or(QString()) : QString();
}

bool ManagerModel::vasLoading() const
{
    return session() && session()->boards()->vasLoading();
}

bool ManagerModel::floorLoading() const
{
    return session() && session()->boards()->floorLoading();
}

void ManagerModel::shown()
{
    // Set before the load and not cleared again, so later changes of site or period reload by
    // themselves. Calling shown() again loads again.
    shown_ = true;
    reload();
}

void ManagerModel::assign(const QString& dealID, const QString& personID)
{
    if (!session() || !assigner_)
        return;
    // The id from the menu is looked up among the current sales people because the assigner takes
    // the whole person; an id no longer in the list does nothing.
    for (const SalesPerson& person : session()->readiness()->salesPeople()) {
        if (person.id() == personID) {
            assigner_->assign(dealID, person);
            return;
        }
    }
}

QCoro::Task<> ManagerModel::reload()
{
    // Either object may be destroyed while a load is awaited, so both are held by guarded pointers
    // and checked again before further use.
    const QPointer<ManagerModel> self(this);
    const QPointer<SessionViewModel> session = this->session();
    if (!session || site_ == ManagerView::Site::national)
        co_return;
    // Computed once, so a change of period or the passing of midnight during the first load does
    // not alter the day of the second.
    const ManagerView::Range window = range();
    co_await session->loadVASBoard(ManagerView::raw(site_), window.since, window.until);
    // The site as it stands now (the national board has no diary), the day as the period stood
    // when this reload began.
    if (!self || !session || site_ == ManagerView::Site::national)
        co_return;
    // The day is the start of the window, as in diaryDay(), so the yesterday period asks for
    // yesterday's diary.
    co_await session->loadFloorDay(ManagerView::raw(site_), window.since);
}

std::optional<Assigner::Day> ManagerModel::diaryDay() const
{
    if (site_ == ManagerView::Site::national)
        return std::nullopt;
    // Worked out afresh at each call, so the answer moves with the session's clock as well as with
    // the choices.
    return Assigner::Day { ManagerView::raw(site_), range().since };
}

ManagerView::Range ManagerModel::range() const
{
    return ManagerView::range(period_, session() ? session()->now() : QDateTime::currentDateTime());
}

QString ManagerModel::nameFor(const QString& ownerID) const
{
    // reps() and drives() return early without a session, so the "Rep " form with the bare id is
    // only a fallback.
    return session() ? session()->name(ownerID) : QStringLiteral("Rep ") + ownerID;
}

} // namespace kestrove
