/*
 * Fills each wrapper's QML fields once, at construction, so a later change to the source record
 * needs a new wrapper.
 */
#include "records.h"

namespace kestrove {

DealRecord::DealRecord(const HubSpotDeal& deal)
    : reference(deal.reference()), stage(optionalValue(deal.stage)), record(deal)
{
}

// State becomes text here, so QML compares strings, not enum values.
QueuedSessionRecord::QueuedSessionRecord(const QueuedSession& session)
    : id(session.id), recordedAt(session.recordedAt), state(QueuedSession::text(session.state)),
      detail(optionalValue(session.detail)), record(session)
{
}

LossRecord::LossRecord(const VASWatch::Loss& loss) : image(optionalValue(loss.image)), record(loss) { }

} // namespace kestrove
