#pragma once

#include "notes/session_summary.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace kestrove {

// The note writer's deterministic text rules: the clean-up chain its write-up passes through
// (outcome settled and put first, recorded facts spliced in, units nobody said corrected, repeats
// dropped), and the small rules it applies to the transcript and the merged record.
struct WriteUpCleanUp {
    // Money recorded as taken closes the outcome as "Deposit taken" unless it already says sold.
    static std::optional<QString> reconciled(std::optional<QString> outcome, const std::optional<QString>& moneyTaken);
    // "Paperwork started" becomes "Still deciding" when no paperwork word was said.
    static std::optional<QString> grounded(std::optional<QString> outcome, const QString& transcript);
    // The write-up opening with the outcome line (a short first line the model wrote is replaced).
    static std::optional<QString> leading(std::optional<QString> text, const std::optional<QString>& line);
    // The recorded figures and value-added products spliced in before "Objections", or appended.
    static std::optional<QString> splicingFacts(std::optional<QString> text, const SessionSummary& record);
    // Foreign currency marks, odometer dollars, and miles or percentages nobody said, corrected or cut.
    static QString sanitisingUnits(const QString& text, const QString& transcript);
    // Long lines said a second time are dropped; short ones (headings, blank lines) always stay.
    static QString withoutRepeats(const QString& text);
    // A rep's "eighteen five", transcribed as 18.5, near money talk becomes $18,500.
    static QString expandingDealerShorthand(const QString& text);
    // The text from `width` characters before to `width` characters after the UTF-16 range.
    static QString surrounding(const QString& text, qsizetype start, qsizetype end, qsizetype width);
    // Lower case, no apostrophes, words of letters and digits joined by single blanks.
    static QString forMatching(const QString& text);
    // Whether somebody in the conversation offered their own car as a trade.
    static bool mentionsOwnTrade(const QString& transcript);
    // The names that look like a person's: capitalised, and no placeholder such as "customer".
    static QStringList realNames(const QStringList& names);
};

} // namespace kestrove
