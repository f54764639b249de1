#pragma once

#include "audio/transcript.h"
#include "audio/trim_plan.h"
#include "deal/hubspot_deal.h"
#include "notes/routing_extraction.h"
#include "notes/session_summary.h"
#include "notes/summary_generator.h"

#include <QString>

#include <optional>

namespace kestrove {

// What processing made of one recording. The paths are local files in the working folder; the
// record is kept in memory only.
struct ProcessedSession {
    QString rawURL; // the recording as it was passed in
    QString trimmedURL;
    QString transcriptURL;
    std::optional<QString> writeUpURL; // when it could be written
    TrimPlan plan;
    Transcript transcript; // with gap markers and name corrections, before any distant-speech filtering
    RoutingExtraction routing;
    SessionSummary summary;
    // What the record was written from, so that it can be written again when the rep's agreed
    // lines change; none when the note writer never read them.
    std::optional<SummaryGenerator::Groundwork> groundwork;
};

// What filing left on the CRM.
struct FiledSession {
    HubSpotDeal deal;
    QString noteID;
    QString audioFileID;
    QString transcriptFileID;
    SessionSummary summary; // the record as processing made it
};

} // namespace kestrove
