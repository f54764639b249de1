/*
 * Tallies the queue's entries by state and turns the tally into a single line for the rep. Only
 * the counts and the working flag come from the entries; waitingReasons leaves here empty, for the
 * worker to fill.
 */
#include "pipeline/queue_status.h"

namespace kestrove {

QueueStatus QueueStatus::of(const std::vector<QueuedSession>& sessions)
{
    QueueStatus status;
    for (const QueuedSession& session : sessions) {
        switch (session.state) {
        case QueuedSession::State::waiting:
            ++status.waiting;
            break;
        case QueuedSession::State::working:
            status.working = true;
            break;
        case QueuedSession::State::needsConfirmation:
            ++status.needingConfirmation;
            break;
        case QueuedSession::State::failed:
            ++status.failed;
            break;
        case QueuedSession::State::filed:
            break;
        }
    }
    return status;
}

QString QueueStatus::summary() const
{
    // The order of these tests is the priority: a visit needing a deal hides everything else, and
    // work in progress hides failures. With 3 waiting, 1 failed and one being worked on, the line
    // reads "Filing, 3 waiting". An empty queue reads "All filed".
    if (needingConfirmation == 1)
        return QStringLiteral("1 needs a deal");
    if (needingConfirmation >= 2)
        return QString::number(needingConfirmation) + QStringLiteral(" need a deal");
    if (working)
        return waiting == 0 ? QStringLiteral("Filing") : QStringLiteral("Filing, %1 waiting").arg(waiting);
    if (failed == 1)
        return QStringLiteral("1 didn't file");
    if (failed >= 2)
        return QString::number(failed) + QStringLiteral(" didn't file");
    if (waiting == 0)
        return QStringLiteral("All filed");
    if (waiting == 1)
        return QStringLiteral("1 waiting");
    return QString::number(waiting) + QStringLiteral(" waiting");
}

} // namespace kestrove
