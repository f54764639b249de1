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

void ContentViewModel::commitmentsDismissed()
{
    if (!session_)
        return;
    // The sheet showing is confirmed with what it holds; the controller then brings the next one
    // or clears `confirming`. A second dismissal finds that sheet confirmed already.
    if (const std::optional<Commitments>& confirming = session_->build()->confirming())
        session_->confirmCommitments(confirming->id);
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
