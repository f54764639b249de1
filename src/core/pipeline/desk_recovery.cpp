#include "pipeline/desk_recovery.h"

#include "audio/recording_joiner.h"
#include "pipeline/storage_warden.h"

#include <QFileInfo>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <exception>

namespace kestrove::DeskRecovery {
namespace {

// A stint that cannot be looked at counts as holding audio: better a visit the worker turns away
// than one never queued.
bool holdsAudio(const QString& stint)
{
    try {
        return RecordingJoiner::hasAudio(stint);
    } catch (const std::exception&) {
        return true;
    }
}

} // namespace

QList<ActiveCustomer> unqueued(const QList<ActiveCustomer>& leftOver, const std::vector<QueuedSession>& queue)
{
    QSet<QString> held;
    for (const QueuedSession& session : queue)
        held.unite(StorageWarden::recordingNames(session));
    QList<ActiveCustomer> found;
    for (const ActiveCustomer& customer : leftOver) {
        const QStringList& stints = customer.recordings;
        const bool queued = std::any_of(stints.begin(), stints.end(),
            [&](const QString& stint) { return held.contains(QFileInfo(stint).completeBaseName()); });
        if (!queued && std::any_of(stints.begin(), stints.end(), holdsAudio))
            found.append(customer);
    }
    return found;
}

} // namespace kestrove::DeskRecovery
