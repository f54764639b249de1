#pragma once

#include "notes/session_summary.h"
#include "pipeline/queued_session.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace kestrove {

// The deal's follow-up properties brought up to date from a filed visit: what the record says and
// the outcome the rep chose. A record that captured nothing writes nothing.
struct Disposition {
    SessionSummary summary;
    std::optional<QString> salesAssociate;
    std::optional<QueuedSession::Outcome> said; // the rep's own outcome, when one was chosen

    // CRM property name to value (texts, and one true/false); empty for an empty record.
    QJsonObject properties() const;
    // The record holds something, or at least a narrative.
    bool describesAVisit() const;

    // The follow-up disposition the record reads as, when the rep chose no outcome.
    static QString disposition(const SessionSummary& summary);
    // Whether value-added products were sold; none when the record does not say.
    static std::optional<bool> vasSold(const SessionSummary& summary);
    // "Yes" or "No" for a trade-in; none when the record does not say.
    static std::optional<QString> tradeIn(const SessionSummary& summary);
    // The narrative as the deal's test-drive notes, cut to what the property holds.
    static std::optional<QString> notes(const SessionSummary& summary);

    static constexpr qsizetype mostNoteCharacters = 60000;
    // What the CRM takes in the property, counted in UTF-16 units.
    static constexpr qsizetype mostNoteUnits = 65536;
};

} // namespace kestrove
