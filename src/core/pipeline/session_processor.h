#pragma once

#include "pipeline/queued_session.h"

#include <QString>

#include <optional>
#include <vector>

namespace kestrove {

// Turns one recorded visit into everything that is filed: trimmed audio, transcript, routing and
// the visit record, and the documents made from them.
struct SessionProcessor {
    // The HTML header of the CRM note: what the rep confirmed at the end of the visit (the sales
    // promise and the worksheet lines with an amount); empty when there is nothing to confirm.
    static QString opening(const std::optional<QString>& promise,
        const std::optional<std::vector<QueuedSession::WorksheetLine>>& worksheet);
    // Plain text of an HTML note, ending with one line feed.
    static QString readable(const QString& html);
};

} // namespace kestrove
