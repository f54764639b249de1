#include "content_view.h"

#include "session_view_model.h"

namespace kestrove {

ContentModel::ContentModel(QObject* parent) : ScreenModel(parent)
{
    connect(this, &ScreenModel::sessionChanged, this, &ContentModel::appointmentIDChanged);
}

void ContentModel::follow(SessionViewModel& session, QObject* context)
{
    connect(session.desk(), &DeskState::currentDealChanged, context, [this] { Q_EMIT appointmentIDChanged(); });
}

QVariant ContentModel::appointmentID() const
{
    if (!session())
        return {};
    const std::optional<HubSpotDeal>& deal = session()->desk()->currentDeal();
    if (!deal || !deal->appointmentID)
        return {};
    return *deal->appointmentID;
}

QString ContentModel::portalID() const
{
    return session() ? session()->portalID() : QString();
}

void ContentModel::commitmentsDismissed(const QVariant& visit)
{
    // The controller commits only the visit still showing: a second quick dismissal, meant for
    // the sheet just committed, never commits the one that took its place.
    if (session() && visit.canConvert<QUuid>())
        session()->confirmCommitments(visit.value<QUuid>());
}

void ContentModel::drilldownDismissed()
{
    if (session())
        session()->pay()->setDrilldown(std::nullopt);
}

void ContentModel::unplacedDismissed()
{
    if (session())
        session()->filing()->setShowingUnplaced(false);
}

} // namespace kestrove
