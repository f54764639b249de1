/*
 * Serves the national board to QML by turning the session's executive figures into lists and maps
 * through ExecutiveView. The getters keep no copy: they read the session's state when called, and
 * boardChanged tells QML to read them again. shown() starts the load, and the model marks itself
 * as appeared once the first such load has ended.
 */
#include "national_board.h"

#include "executive_view.h"
#include "session_view_model.h"

namespace kestrove {

NationalBoard::NationalBoard(QObject* parent) : ScreenModel(parent)
{
    // Gaining or losing a session changes the getters' results at once, before any load.
    connect(this, &ScreenModel::sessionChanged, this, &NationalBoard::boardChanged);
}

double NationalBoard::least()
{
    return ExecutiveView::barLeast;
}

void NationalBoard::follow(SessionViewModel& session, QObject* context)
{
    // Bound to `context`, so the connection ends when that object is destroyed.
    connect(session.boards(), &BoardsState::executiveChanged, context, [this] { Q_EMIT boardChanged(); });
}

QVariantList NationalBoard::tiles() const
{
    QVariantList tiles;
    // Without a session the list is empty, as in the other list getters here.
    if (!session())
        return tiles;
    for (const ExecutiveView::Tile& tile : ExecutiveView::tiles(session()->boards()->executive()))
        tiles << QVariantMap { { "label", tile.label }, { "value", tile.value }, { "colour", tile.colour } };
    return tiles;
}

QString NationalBoard::bestDay() const
{
    return session() ? ExecutiveView::bestDay(session()->boards()->executive()) : QString();
}

QVariantList NationalBoard::bars() const
{
    QVariantList bars;
    if (!session())
        return bars;
    for (const ExecutiveView::Bar& bar : ExecutiveView::bars(session()->boards()->executive(), true)) {
        bars << QVariantMap { { "cars", bar.cars }, { "carsShown", bar.carsShown }, { "height", bar.height },
            { "peak", bar.peak }, { "day", bar.day } };
    }
    return bars;
}

QVariantList NationalBoard::sites() const
{
    QVariantList rows;
    if (!session())
        return rows;
    for (const ExecutiveView::SiteRow& row : ExecutiveView::sites(session()->boards()->executive())) {
        rows << QVariantMap { { "state", row.state }, { "cars", row.cars }, { "vas", row.vas },
            { "perCar", row.perCar }, { "finance", row.finance }, { "bare", row.bare },
            { "bareColour", row.bareColour } };
    }
    return rows;
}

QVariantList NationalBoard::products() const
{
    QVariantList rows;
    if (!session())
        return rows;
    for (const ExecutiveView::ProductRow& row : ExecutiveView::products(session()->boards()->executive(), true)) {
        rows << QVariantMap { { "product", row.product }, { "share", row.share }, { "top", row.top },
            { "attach", row.attach }, { "margin", row.margin } };
    }
    return rows;
}

QString NationalBoard::attachedTo() const
{
    return session() ? ExecutiveView::attachedTo(session()->boards()->executive()) : QString();
}

void NationalBoard::shown()
{
    // The task is not awaited; a QCoro task starts at once and carries on without its handle.
    appear();
}

QCoro::Task<> NationalBoard::appear()
{
    const QPointer<NationalBoard> self(this);
    // Without a session the load is skipped, yet the board still counts as appeared.
    if (const QPointer<SessionViewModel> session = this->session())
        co_await session->loadExecutive();
    // The model may be destroyed during the load, so `self` is tested before the member is read. A
    // later shown() loads again but stops here, so appearedChanged is not sent twice.
    if (!self || appeared_)
        co_return;
    appeared_ = true;
    Q_EMIT appearedChanged();
}

} // namespace kestrove
