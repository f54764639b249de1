#include "manager_board.h"

#include "diary.h"
#include "session_view_model.h"

namespace kestrove {

namespace {

QVariantMap tileMap(const ManagerView::Tile& tile)
{
    return { { "label", tile.label }, { "value", tile.value }, { "colour", tile.colour } };
}

} // namespace

ManagerBoard::ManagerBoard(QObject* parent) : ScreenModel(parent)
{
    connect(this, &ScreenModel::sessionChanged, this, [this] {
        if (!session())
            assigner_.reset();
        Q_EMIT headerChanged();
        Q_EMIT boardChanged();
        Q_EMIT diaryChanged();
    });
}

ManagerBoard::~ManagerBoard() = default;

void ManagerBoard::follow(SessionViewModel& session, QObject* context)
{
    BoardsState* boards = session.boards();
    connect(boards, &BoardsState::vasChanged, context, [this] { Q_EMIT boardChanged(); });
    for (auto signal : { &BoardsState::floorBookingsChanged, &BoardsState::floorProblemChanged,
             &BoardsState::assigningChanged })
        connect(boards, signal, context, [this] { Q_EMIT diaryChanged(); });
    // Names come from the sales people.
    connect(session.readiness(), &ReadinessState::salesPeopleChanged, context, [this] {
        Q_EMIT boardChanged();
        Q_EMIT diaryChanged();
    });
    assigner_ = std::make_unique<Assigner>(
        session,
        [self = QPointer<ManagerBoard>(this)] { return self ? self->diaryDay() : std::nullopt; },
        [held = QPointer<SessionViewModel>(&session)](QString state, QDateTime day) -> QCoro::Task<> {
            if (held)
                co_await held->loadFloorDay(state, day);
        });
}

void ManagerBoard::setSite(const QString& site)
{
    const std::optional<ManagerView::Site> chosen = ManagerView::siteFrom(site);
    if (!chosen || *chosen == site_)
        return;
    site_ = *chosen;
    Q_EMIT siteChanged();
    Q_EMIT headerChanged();
    if (shown_)
        reload();
}

void ManagerBoard::setPeriod(const QString& period)
{
    const std::optional<ManagerView::Period> chosen = ManagerView::periodFrom(period);
    if (!chosen || *chosen == period_)
        return;
    period_ = *chosen;
    Q_EMIT periodChanged();
    Q_EMIT headerChanged();
    if (shown_)
        reload();
}

QStringList ManagerBoard::sites() const
{
    QStringList raws;
    for (const ManagerView::Site site : ManagerView::sites)
        raws << ManagerView::raw(site);
    return raws;
}

QStringList ManagerBoard::periods() const
{
    QStringList raws;
    for (const ManagerView::Period period : ManagerView::periods)
        raws << ManagerView::raw(period);
    return raws;
}

QString ManagerBoard::subtitle() const
{
    return ManagerView::subtitle(site_, period_, session() ? session()->now() : QDateTime::currentDateTime());
}

QString ManagerBoard::content() const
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

QVariantList ManagerBoard::tiles() const
{
    QVariantList rows;
    if (!session())
        return rows;
    for (const auto& row : ManagerView::tiles(session()->boards()->vas())) {
        QVariantList tiles;
        for (const ManagerView::Tile& tile : row)
            tiles << tileMap(tile);
        rows << QVariant(tiles);
    }
    return rows;
}

QVariantList ManagerBoard::products() const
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

QVariantList ManagerBoard::reps() const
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

QVariantMap ManagerBoard::badge() const
{
    if (!session() || session()->boards()->floorProblem())
        return {};
    const std::optional<ManagerView::Badge> badge = ManagerView::diaryBadge(session()->boards()->floorBookings());
    if (!badge)
        return {};
    return { { "text", badge->text }, { "colour", badge->colour } };
}

QVariantList ManagerBoard::drives() const
{
    QVariantList rows;
    // A day that could not be read shows why, not another day's rows.
    if (!session() || session()->boards()->floorProblem())
        return rows;
    const auto name = [this](const QString& id) { return nameFor(id); };
    for (const ManagerView::DriveRow& row : ManagerView::drives(session()->boards()->floorBookings(), name)) {
        rows << QVariantMap { { "id", row.id }, { "slot", row.slot }, { "image", row.image },
            { "customer", row.customer }, { "arrived", row.arrived }, { "vehicle", row.vehicle },
            { "assigned", row.assigned }, { "owner", row.owner }, { "ownerColour", row.ownerColour },
            { "ownerSymbol", row.ownerSymbol }, { "divider", row.divider } };
    }
    return rows;
}

QString ManagerBoard::diaryText() const
{
    if (!session())
        return ManagerView::nothingBooked;
    const BoardsState* boards = session()->boards();
    return ManagerView::diaryText(boards->floorBookings().empty(), boards->floorProblem());
}

QVariantList ManagerBoard::salesPeople() const
{
    QVariantList people;
    if (!session())
        return people;
    for (const SalesPerson& person : session()->readiness()->salesPeople())
        people << QVariantMap { { "id", person.id() }, { "name", person.name } };
    return people;
}

QString ManagerBoard::assigning() const
{
    return session() ? session()->boards()->assigning().value_or(QString()) : QString();
}

void ManagerBoard::shown()
{
    shown_ = true;
    reload();
}

void ManagerBoard::assign(const QString& dealID, const QString& personID)
{
    if (!session() || !assigner_)
        return;
    for (const SalesPerson& person : session()->readiness()->salesPeople()) {
        if (person.id() == personID) {
            assigner_->assign(dealID, person);
            return;
        }
    }
}

QCoro::Task<> ManagerBoard::reload()
{
    const QPointer<ManagerBoard> self(this);
    const QPointer<SessionViewModel> session = this->session();
    if (!session || site_ == ManagerView::Site::national)
        co_return;
    const ManagerView::Range window = range();
    co_await session->loadVASBoard(ManagerView::raw(site_), window.since, window.until);
    // The site as it stands now (the national board has no diary), the day as the period stood
    // when this reload began.
    if (!self || !session || site_ == ManagerView::Site::national)
        co_return;
    co_await session->loadFloorDay(ManagerView::raw(site_), window.since);
}

std::optional<Assigner::Day> ManagerBoard::diaryDay() const
{
    if (site_ == ManagerView::Site::national)
        return std::nullopt;
    return Assigner::Day { ManagerView::raw(site_), range().since };
}

ManagerView::Range ManagerBoard::range() const
{
    return ManagerView::range(period_, session() ? session()->now() : QDateTime::currentDateTime());
}

QString ManagerBoard::nameFor(const QString& ownerID) const
{
    return session() ? session()->name(ownerID) : QStringLiteral("Rep ") + ownerID;
}

} // namespace kestrove
