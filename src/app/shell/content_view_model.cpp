#include "content_view_model.h"

#include "session_view_model.h"

namespace kestrove {

ContentViewModel::ContentViewModel(QObject* parent) : ScreenModel(parent)
{
    connect(this, &ScreenModel::sessionChanged, this, &ContentViewModel::appointmentIDChanged);
}

void ContentViewModel::follow(SessionViewModel& session, QObject* context)
{
    connect(session.desk(), &DeskState::currentDealChanged, context, [this] { Q_EMIT appointmentIDChanged(); });
}

QVariant ContentViewModel::appointmentID() const
{
    if (!session())
        return {};
    const std::optional<HubSpotDeal>& deal = session()->desk()->currentDeal();
    if (!deal || !deal->appointmentID)
        return {};
    return *deal->appointmentID;
}

QString ContentViewModel::portalID() const
{
    return session() ? session()->portalID() : QString();
}

void ContentViewModel::commitmentsDismissed(const QVariant& visit)
{
    // The controller commits only the visit still showing: a second quick dismissal, meant for
    // the sheet just committed, never commits the one that took its place.
    if (session() && visit.canConvert<QUuid>())
        session()->confirmCommitments(visit.value<QUuid>());
}

void ContentViewModel::drilldownDismissed()
{
    if (session())
        session()->pay()->setDrilldown(std::nullopt);
}

void ContentViewModel::unplacedDismissed()
{
    if (session())
        session()->filing()->setShowingUnplaced(false);
}

} // namespace kestrove
