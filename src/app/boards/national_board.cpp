#include "national_board.h"

#include "executive_view.h"
#include "session_view_model.h"

namespace kestrove {

NationalBoard::NationalBoard(QObject* parent) : QObject(parent) { }

double NationalBoard::least()
{
    return ExecutiveView::barLeast;
}

void NationalBoard::setSession(SessionViewModel* session)
{
    if (session == session_)
        return;
    if (session_)
        disconnect(session_->boards(), nullptr, this, nullptr);
    session_ = session;
    if (session_)
        connect(session_->boards(), &BoardsState::executiveChanged, this, &NationalBoard::boardChanged);
    Q_EMIT sessionChanged();
    Q_EMIT boardChanged();
}

QVariantList NationalBoard::tiles() const
{
    QVariantList tiles;
    if (!session_)
        return tiles;
    for (const ExecutiveView::Tile& tile : ExecutiveView::tiles(session_->boards()->executive()))
        tiles << QVariantMap { { "label", tile.label }, { "value", tile.value }, { "colour", tile.colour } };
    return tiles;
}

QString NationalBoard::bestDay() const
{
    return session_ ? ExecutiveView::bestDay(session_->boards()->executive()) : QString();
}

QVariantList NationalBoard::bars() const
{
    QVariantList bars;
    if (!session_)
        return bars;
    for (const ExecutiveView::Bar& bar : ExecutiveView::bars(session_->boards()->executive(), true)) {
        bars << QVariantMap { { "cars", bar.cars }, { "carsShown", bar.carsShown }, { "height", bar.height },
            { "peak", bar.peak }, { "day", bar.day } };
    }
    return bars;
}

QVariantList NationalBoard::sites() const
{
    QVariantList rows;
    if (!session_)
        return rows;
    for (const ExecutiveView::SiteRow& row : ExecutiveView::sites(session_->boards()->executive())) {
        rows << QVariantMap { { "state", row.state }, { "cars", row.cars }, { "vas", row.vas },
            { "perCar", row.perCar }, { "finance", row.finance }, { "bare", row.bare },
            { "bareColour", row.bareColour } };
    }
    return rows;
}

QVariantList NationalBoard::products() const
{
    QVariantList rows;
    if (!session_)
        return rows;
    for (const ExecutiveView::ProductRow& row : ExecutiveView::products(session_->boards()->executive(), true)) {
        rows << QVariantMap { { "product", row.product }, { "share", row.share }, { "top", row.top },
            { "attach", row.attach }, { "margin", row.margin } };
    }
    return rows;
}

QString NationalBoard::attachedTo() const
{
    return session_ ? ExecutiveView::attachedTo(session_->boards()->executive()) : QString();
}

void NationalBoard::shown()
{
    appear();
}

QCoro::Task<> NationalBoard::appear()
{
    const QPointer<NationalBoard> self(this);
    if (const QPointer<SessionViewModel> session = session_)
        co_await session->loadExecutive();
    if (!self || appeared_)
        co_return;
    appeared_ = true;
    Q_EMIT appearedChanged();
}

} // namespace kestrove
