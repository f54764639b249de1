/*
 * Lets QML hand a queued visit back to the worker and tell whether it is the one being placed; a
 * variant without a visit is ignored.
 */
#include "unplaced_actions.h"

#include "record_views.h"
#include "session_view_model.h"

#include "pipeline/session_worker.h"

namespace kestrove {

void UnplacedActions::tryAgain(SessionViewModel* session, const QVariant& visit) const
{
    const std::optional<QueuedSession> record = recordOf<QueuedSessionView>(visit);
    if (!session || !record)
        return;
    session->worker().tryAgain(record->id);
    session->loadUnplaced();
}

bool UnplacedActions::isPlacing(const QVariant& placing, const QVariant& visit) const
{
    const std::optional<QueuedSession> record = recordOf<QueuedSessionView>(visit);
    // An undefined placing holds no QUuid, so it matches no visit.
    return record && placing.canConvert<QUuid>() && placing.value<QUuid>() == record->id;
}

} // namespace kestrove
