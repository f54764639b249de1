#include "pipeline/session_processor.h"

#include "audio/loudness_profile.h"
#include "audio/close_mic_filter.h"
#include "audio/transcript_assembler.h"
#include "notes/routing_extractor.h"
#include "notes/summary_generator.h"
#include "notes/vas_outcome_pass.h"
#include "support/background.h"
#include "audio/transcript_corrector.h"
#include "support/atomic_file.h"
#include "support/file_error.h"

#include <QDir>
#include <QFileInfo>

#include <QCoro/QCoroFuture>

namespace kestrove {

namespace {

constexpr double frameDuration = 0.02;
constexpr int mostCorrections = 40;
constexpr double openingSeconds = 90;
constexpr int openingCharacters = 700;
constexpr int chunkCharacters = 20000;
constexpr int maximumChecks = 14;

// The recording's name without its extension.
QString baseName(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.left(dot) : name;
}

QString workingFile(const QString& folder, const QString& base, const char* ending)
{
    return QDir(folder).filePath(base + QLatin1String(ending));
}

void makeFolder(const QString& folder)
{
    if (!QDir().mkpath(folder))
        throw FileError(folder, QStringLiteral("the folder could not be made"));
}

void writeTranscript(const QString& path, const Transcript& transcript)
{
    if (!AtomicFile::write(path, transcript.timestamped().toUtf8()))
        throw FileError(path, QStringLiteral("the transcript could not be written"));
}

QString correctedLine(int corrections)
{
    return QStringLiteral("corrected %1 misheard car name(s)").arg(corrections);
}

QString droppedLine(int removed, int before)
{
    return QStringLiteral("dropped %1 distant lines (%2%)").arg(removed).arg(removed * 100 / std::max(before, 1));
}

// The agreed lines with an amount, as the note writer reads them.
SummaryGenerator::Settled settledFacts(const std::vector<QueuedSession::WorksheetLine>& lines)
{
    SummaryGenerator::Settled settled;
    for (const QueuedSession::WorksheetLine& line : lines) {
        if (line.amount != 0)
            settled.lines << line.readable();
    }
    return settled;
}

// The close-microphone part of a transcript, saying in the diagnostic log what it dropped. The
// transcript's times are times of the trimmed audio, the profile's those of the recording: each
// line is judged where it lies in the recording, so that no cut gap shifts it onto other audio.
Transcript closeMicrophone(const Transcript& transcript, const LoudnessProfile& profile, const TrimPlan& plan)
{
    Transcript measured = transcript;
    for (TranscriptSegment& segment : measured.segments) {
        segment.start = plan.originalTime(segment.start);
        segment.end = plan.originalTime(segment.end);
    }
    const CloseMicFilter::Result filtered = CloseMicFilter::closeMicOnly(measured, profile, 12, 300);
    if (filtered.removed >= 1)
        SummaryGenerator::diagnose(droppedLine(filtered.removed, static_cast<int>(transcript.segments.size())));

    // The kept lines are measured lines in their order: take the same lines with their own times.
    Transcript kept { {}, transcript.language };
    size_t next = 0;
    for (size_t i = 0; i < measured.segments.size() && next < filtered.transcript.segments.size(); ++i) {
        if (measured.segments[i] == filtered.transcript.segments[next]) {
            kept.segments.push_back(transcript.segments[i]);
            ++next;
        }
    }
    return kept;
}

SummaryGenerator noteWriter(
    std::shared_ptr<const LanguageModel> model, std::optional<QString> customer, std::optional<QString> rep)
{
    SummaryGenerator writer(std::move(model), chunkCharacters, defaultVAS(), std::move(customer), std::move(rep));
    writer.maximumChecks = maximumChecks;
    return writer;
}

QCoro::Task<ProcessedSession> rewrittenWith(SummaryGenerator writer, ProcessedSession session,
    SummaryGenerator::Settled facts, bool alsoToDownloads, std::stop_token stop)
{
    if (!session.groundwork || session.groundwork->settled == facts)
        co_return session;
    if (stop.stop_requested())
        throw Stopped();
    SummaryGenerator::Written written = co_await writer.rewriting(*session.groundwork, std::move(facts));
    // As in processing: the note writer may have made do without its model, and a record made so
    // must replace nothing.
    if (stop.stop_requested())
        throw Stopped();
    session.summary = std::move(written.summary);
    session.groundwork = std::move(written.groundwork);
    session.writeUpURL = SessionProcessor::saveWriteUp(
        session.summary, baseName(session.rawURL), QFileInfo(session.transcriptURL).path(), alsoToDownloads);
    co_return session;
}

} // namespace

QCoro::Task<ProcessedSession> SessionProcessor::rewritten(ProcessedSession session, std::optional<QString> customer,
    std::optional<QString> rep, std::vector<QueuedSession::WorksheetLine> settled) const
{
    return rewrittenWith(noteWriter(model, std::move(customer), std::move(rep)), std::move(session),
        settledFacts(settled), savesWriteUpToDownloads, stops.get_token());
}

QCoro::Task<ProcessedSession> SessionProcessor::process(QString recordingAt, QString into,
    std::optional<QString> customer, std::optional<QString> rep, std::vector<QueuedSession::WorksheetLine> settled,
    Progress progress) const
{
    SettledLines given = [settled = std::move(settled)] { return settled; };
    return processing(*this, std::move(recordingAt), std::move(into), std::move(customer), std::move(rep),
        std::move(given), std::move(progress));
}

QCoro::Task<ProcessedSession> SessionProcessor::process(QString recordingAt, QString into,
    std::optional<QString> customer, std::optional<QString> rep, SettledLines settled, Progress progress) const
{
    return processing(*this, std::move(recordingAt), std::move(into), std::move(customer), std::move(rep),
        std::move(settled), std::move(progress));
}

void SessionProcessor::stop() const
{
    std::stop_source(stops).request_stop();
    if (transcriber)
        transcriber->stop();
    if (model)
        model->stop();
}

QCoro::Task<ProcessedSession> SessionProcessor::processing(SessionProcessor self, QString recordingAt, QString into,
    std::optional<QString> customer, std::optional<QString> rep, SettledLines settled, Progress progress)
{
    // (Callables and helpers are named, never temporaries of a co_await expression: GCC 12 may
    // destroy those twice.)
    // Each step starts only while the processor has not been stopped: a step that swallows its
    // model's failure (the name corrector) must not let a stopped visit go on to the next.
    const auto report = [&progress, stop = self.stops.get_token()](SessionStage stage) {
        if (stop.stop_requested())
            throw Stopped();
        if (progress)
            progress(stage);
    };
    makeFolder(into);
    const QString base = baseName(recordingAt);

    report(SessionStage::of(SessionStage::Kind::analysing));
    auto measure = [recordingAt] { return AudioAnalyzer::loudnessProfile(recordingAt, frameDuration); };
    const LoudnessProfile profile = co_await inBackground(std::move(measure));
    const std::vector<Gap> gaps = GapDetector::gaps(profile, self.gapSettings);
    // The plan spans the measured frames, not the file's own stated length.
    const TrimPlan plan(profile.frameDuration * static_cast<double>(profile.dbfs.size()), gaps);

    report(SessionStage::of(SessionStage::Kind::trimming));
    ProcessedSession made;
    made.rawURL = recordingAt;
    made.trimmedURL = workingFile(into, base, "-trimmed.m4a");
    made.transcriptURL = workingFile(into, base, "-transcript.txt");
    made.plan = plan;
    co_await self.trimmer.write(plan, recordingAt, made.trimmedURL, self.stops.get_token());

    report(SessionStage::transcribing(0));
    const Transcriber::Progress heard = [progress](double fraction) {
        if (progress)
            progress(SessionStage::transcribing(fraction));
    };
    Transcript transcript = co_await self.transcriber->transcribe(made.trimmedURL, heard);
    transcript = TranscriptAssembler::insertingGapMarkers(transcript, plan);

    if (self.correctsMisheardModels) {
        // A corrector that fails leaves the transcript as heard.
        const TranscriptCorrector corrector { self.model, mostCorrections };
        std::optional<TranscriptCorrector::Result> corrected;
        try {
            corrected = co_await corrector.corrected(transcript);
        } catch (...) {
        }
        if (corrected) {
            transcript = corrected->transcript;
            if (corrected->corrections >= 1)
                SummaryGenerator::diagnose(correctedLine(corrected->corrections));
        }
    }
    writeTranscript(made.transcriptURL, transcript);
    made.transcript = transcript;

    // Routing and the note writer may hear only the close microphone; the file keeps every line.
    const Transcript working = self.filtersDistantSpeech ? closeMicrophone(transcript, profile, plan) : transcript;

    report(SessionStage::of(SessionStage::Kind::reading));
    const RoutingExtractor extractor { self.model, openingCharacters };
    made.routing = co_await extractor.extract(working.opening(openingSeconds));

    report(SessionStage::of(SessionStage::Kind::summarising));
    const SummaryGenerator writer = noteWriter(self.model, customer, rep);
    const SummaryGenerator::Settled facts = settledFacts(settled ? settled() : std::vector<QueuedSession::WorksheetLine> {});
    SummaryGenerator::Written written = co_await writer.writing(working, gaps, facts);
    made.summary = std::move(written.summary);
    made.groundwork = std::move(written.groundwork);

    if (self.stops.stop_requested())
        throw Stopped(); // the note writer may have made do without its model
    made.writeUpURL = saveWriteUp(made.summary, base, into, self.savesWriteUpToDownloads);
    co_return made;
}

} // namespace kestrove
