// What filing reports back, and the rep's answers to it.

#include "session_view_model.h"

#include "pipeline/processed_session.h"
#include "pipeline/queue_status.h"
#include "pipeline/queued_session.h"

namespace kestrove {

void SessionViewModel::reportFiled(const QueuedSession&, const FiledSession&)
{
    // Stub until the filing results are built: the report is dropped.
}

void SessionViewModel::reportNeedsDeal(
    const QueuedSession&, const ProcessedSession&, const std::vector<HubSpotDeal>&, const QString&)
{
    // Stub until the filing results are built: the report is dropped.
}

void SessionViewModel::reportProgress(const QueueStatus& status)
{
    filing_->setQueue(status);
}

} // namespace kestrove
