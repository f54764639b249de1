#pragma once

#include "notes/session_summary.h"
#include "notes/vehicle.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace kestrove {

// The note writer's reading of a visit in parts (one question per part, answered with an account
// and the part's record) and the merge of the parts' records; with the prompts of the per-part,
// money and promise questions. The questions themselves are the note writer's operations.
struct ExtractionPasses {
    // What the per-part questions gave.
    struct Extraction {
        std::vector<SessionSummary> parts; // each part's record, in part order
        QStringList accounts; // non-empty accounts, "Part i:"-labelled when there are several parts
        std::optional<QString> moneyTaken; // the first money taken that a part reported
    };

    // The transcript's parts: runs of whole sentences of about `size` characters.
    static QStringList sections(const QString& of, qsizetype size);
    // The roster as the block of text that the later questions receive; empty for no cars.
    static QString rosterBrief(const std::vector<Vehicle>& roster);
    // The parts' records folded into one: lists joined without repeats (next steps latest part
    // first), the car fields and money from the first part that has them, timing and outcome
    // from the last.
    static SessionSummary merge(const std::vector<SessionSummary>& parts);

    // The system texts; the extraction prompt still holds "CUSTOMER_LINE".
    static const QString& extractionPrompt();
    static const QString& moneyPrompt();
    static const QString& promisePrompt();
};

} // namespace kestrove
