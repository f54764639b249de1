#include "content_view_model.h"

#include "session_view_model.h"

namespace kestrove {

void ContentViewModel::setSession(SessionViewModel* session)
{
    if (session == session_)
        return;
    disconnect(dealConnection_);
    session_ = session;
    if (session)
        dealConnection_
            = connect(session->desk(), &DeskState::currentDealChanged, this, &ContentViewModel::appointmentIDChanged);
    Q_EMIT sessionChanged();
    Q_EMIT appointmentIDChanged();
}

QVariant ContentViewModel::appointmentID() const
{
    if (!session_)
        return {};
    const std::optional<HubSpotDeal>& deal = session_->desk()->currentDeal();
    if (!deal || !deal->appointmentID)
        return {};
    return *deal->appointmentID;
}

QString ContentViewModel::portalID() const
{
    return session_ ? session_->portalID() : QString();
}

void ContentViewModel::commitmentsDismissed(const QVariant& visit)
{
    // The controller commits only the visit still showing: a second quick dismissal, meant for
    // the sheet just committed, never commits the one that took its place.
    if (session_ && visit.canConvert<QUuid>())
        session_->confirmCommitments(visit.value<QUuid>());
}

void ContentViewModel::drilldownDismissed()
{
    if (session_)
        session_->pay()->setDrilldown(std::nullopt);
}

void ContentViewModel::unplacedDismissed()
{
    if (session_)
        session_->filing()->setShowingUnplaced(false);
}

} // namespace kestrove
