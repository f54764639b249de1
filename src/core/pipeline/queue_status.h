#pragma once

#include "pipeline/queued_session.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace kestrove {

// The queue's counts and the status line shown to the rep. Filed entries are not counted.
struct QueueStatus {
    int waiting = 0;
    bool working = false;
    int needingConfirmation = 0;
    int failed = 0;
    // Why waiting visits were put back to wait (the CRM could not be asked about a note, the
    // writing engine is starting), each reason once, in queue order; the worker gives them.
    QStringList waitingReasons;

    // The counts of these entries.
    static QueueStatus of(const std::vector<QueuedSession>& sessions);

    bool isIdle() const { return waiting == 0 && !working && needingConfirmation == 0 && failed == 0; }
    QString summary() const;

    friend bool operator==(const QueueStatus&, const QueueStatus&) = default;
};

} // namespace kestrove
