#pragma once

#include "pipeline/queued_session.h"

#include <QString>

#include <vector>

namespace kestrove {

// The queue's counts and the status line shown to the rep. Filed entries are not counted.
struct QueueStatus {
    int waiting = 0;
    bool working = false;
    int needingConfirmation = 0;
    int failed = 0;

    // The counts of these entries.
    static QueueStatus of(const std::vector<QueuedSession>& sessions);

    bool isIdle() const { return waiting == 0 && !working && needingConfirmation == 0 && failed == 0; }
    QString summary() const;

    friend bool operator==(const QueueStatus&, const QueueStatus&) = default;
};

} // namespace kestrove
