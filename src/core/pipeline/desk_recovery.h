#pragma once

#include "audio/active_customer.h"
#include "pipeline/queued_session.h"

#include <QList>

#include <vector>

namespace kestrove::DeskRecovery {

// Of the customers a run left at the desk (DeskRecord::leftOver), those whose visits still need
// queueing, in the record's order, their stints as recorded: a join keeps what reads of each. Left
// out: a customer any of whose stints the queue already holds (queued before the record could let
// it go; a visit joined only in part holds its first stint), and one of whose stints none holds
// audio (nothing was recorded). Reads the stints: blocks the calling thread.
QList<ActiveCustomer> unqueued(const QList<ActiveCustomer>& leftOver, const std::vector<QueuedSession>& queue);

} // namespace kestrove::DeskRecovery
