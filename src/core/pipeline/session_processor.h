#pragma once

#include "audio/audio_trimmer.h"
#include "audio/gap_detector.h"
#include "audio/transcriber.h"
#include "deal/hubspot_deal.h"
#include "hubspot/hubspot_client.h"
#include "intelligence/language_model.h"
#include "notes/session_summary.h"
#include "pipeline/processed_session.h"
#include "pipeline/queued_session.h"
#include "pipeline/session_stage.h"

#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

namespace kestrove {

struct Disposition;

// Turns one recorded visit into everything that is filed: trimmed audio, transcript, routing and
// the visit record, and the documents made from them. A value; copies share the transcriber.
struct SessionProcessor {
    using Progress = std::function<void(SessionStage)>; // may be called from any thread
    // The agreed worksheet lines, asked for only when the note writer needs them: the rep may
    // confirm them while the recording is still being processed.
    using SettledLines = std::function<std::vector<QueuedSession::WorksheetLine>()>;

    // The CRM file folder a visit's audio and transcript go to.
    static inline const QString crmFolder = QStringLiteral("/kestrove");

    std::shared_ptr<Transcriber> transcriber;
    std::shared_ptr<const LanguageModel> model; // for the name corrector, routing and the note writer
    AudioTrimmer trimmer;
    GapDetectorSettings gapSettings;
    bool correctsMisheardModels = true;
    bool filtersDistantSpeech = false;
    bool savesWriteUpToDownloads = false;
    // Shared by copies: see stop().
    std::stop_source stops;

    // Processes the recording into "<base>-trimmed.m4a", "<base>-transcript.txt" and
    // "<base>-writeup.txt" in `into` (base: the recording's name without its extension). Throws the
    // failing step's own error. The blocking steps run on the background pool; the processor must
    // outlive the task.
    QCoro::Task<ProcessedSession> process(QString recordingAt, QString into, std::optional<QString> customer,
        std::optional<QString> rep, std::vector<QueuedSession::WorksheetLine> settled, Progress progress = {}) const;
    QCoro::Task<ProcessedSession> process(QString recordingAt, QString into, std::optional<QString> customer,
        std::optional<QString> rep, SettledLines settled, Progress progress = {}) const;

    // Ends the processing under way (its step throws Stopped) and refuses new processing, for
    // good: the transcriber and the language model stop too.
    void stop() const;

    // The visit's record written again from other agreed lines, when those the note writer would
    // read (the lines with an amount) differ from those it was written from: only the questions
    // those lines reach are asked again, and the write-up file is written again. Otherwise the
    // visit as it is, with no question asked. Throws what the note writer throws, and Stopped
    // once the processor is stopped: nothing is written from a rewrite the stop cut short.
    QCoro::Task<ProcessedSession> rewritten(ProcessedSession session, std::optional<QString> customer,
        std::optional<QString> rep, std::vector<QueuedSession::WorksheetLine> settled) const;

    // The HTML header of the CRM note: what the rep confirmed at the end of the visit (the sales
    // promise and the worksheet lines with an amount); empty when there is nothing to confirm.
    static QString opening(const std::optional<QString>& promise,
        const std::optional<std::vector<QueuedSession::WorksheetLine>>& worksheet);
    // Plain text of an HTML note, ending with one line feed.
    static QString readable(const QString& html);
    // The note as plain text beside the working files (and in Downloads/Kestrove when asked); the
    // first file written, none when none could be.
    static std::optional<QString> saveWriteUp(
        const SessionSummary& summary, const QString& name, const QString& folder, bool alsoToDownloads);
    // The archive folder of a filed visit inside `root`, holding the recording, the transcript and a
    // short write-up; gives the folder. Its name is cut to what a file system takes. Throws
    // FileError when the folder cannot be made; a file that cannot be copied is logged.
    static QString archive(const ProcessedSession& session, const std::optional<HubSpotDeal>& deal,
        const SessionSummary& summary, const QString& root);
    // The name a visit's working file is stored under on the CRM: its own name with the start of
    // the visit's id before the extension, so that a look-up by name finds this visit's file and
    // never another visit's (recording names come from the second a stint began, on any computer).
    static QString crmName(const QString& path, const QUuid& visit);
    // The text a visit's note carries unseen (in an HTML comment), so that the note can be found
    // on the deal again.
    static QString noteMark(const QUuid& visit);
    // Documents/"Kestrove Sessions"; empty when the system names no Documents folder.
    static QString archiveRoot();

    // Files a processed visit on a deal already settled, reporting the upload stages. (The worker
    // runs its own road, which also settles the deal and checks the customer in.)
    static QCoro::Task<FiledSession> file(ProcessedSession session, HubSpotDeal deal, HubSpotClient client,
        std::optional<QString> salesAssociate, std::optional<QString> salesPromise,
        std::optional<std::vector<QueuedSession::WorksheetLine>> worksheet, std::optional<QString> builtVehicle,
        std::optional<QueuedSession::Outcome> outcome, Progress progress);

    // The deal's car as "year make variant", each trimmed, empty ones left out; none without a car.
    static std::optional<QString> vehicleText(const HubSpotDeal& deal);
    // The record as filed on the deal: the deal's customer, and the car built for them or the deal's.
    static SessionSummary asFiled(SessionSummary summary, const HubSpotDeal& deal, const std::optional<QString>& builtVehicle);
    // The record with the outcome the rep chose in place of the note writer's: its outcome, and the
    // line the write-up opens with. Unchanged when the rep chose none.
    static SessionSummary withRepsOutcome(SessionSummary summary, const std::optional<QueuedSession::Outcome>& said);
    // The disposition's properties and, with a promise, the promise's own two.
    static QJsonObject dealProperties(const Disposition& disposition, const std::optional<QString>& salesPromise);

    // Archives a filed visit, leaving a diagnostic line; a failure fails nothing and is logged.
    static QCoro::Task<> archiveQuietly(ProcessedSession session, HubSpotDeal deal, QString root);
    // Writes a filed visit's deal properties; a failure does not unfile the visit and always leaves
    // a diagnostic line. True when the write failed in a way that may pass (no answer, a server
    // error, a token refused, too many requests) and is worth trying again later.
    static QCoro::Task<bool> writeProperties(HubSpotClient client, QString dealID, QJsonObject properties);

private:
    static QCoro::Task<ProcessedSession> processing(SessionProcessor self, QString recordingAt, QString into,
        std::optional<QString> customer, std::optional<QString> rep, SettledLines settled, Progress progress);
};

} // namespace kestrove
