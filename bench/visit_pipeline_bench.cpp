// The whole processing of a visit on a given number of processors: seconds per stage and as a
// fraction of the visit's length, with the small-shaped speech model and a scripted language model
// that answers at once (the whole leaves the language model's time out). The visit is the
// 15-minute one, conversation throughout, or the 45-minute one with a test drive in the middle.
// As in the application, two transcribers of the model are alive (the desk's, for opening clips,
// and the processor's), and the processor's transcribes. Targets: the 15-minute visit processed in
// under 0.3 x its length on 2 cores, and peak memory under 1.2 GB.
//
// Stages are timed at the processor's own progress reports; gap finding, which it reports together
// with the loudness, is timed on its own and taken off. The transcription stage also holds the
// gap markers, the car-name check and the transcript's file; the model load (first visit only) is
// timed before processing and counted in the whole.
//
// visit_pipeline_bench --models <folder with ggml-small.en.bin> [--minutes 15|45] [--cores 2] [--runs 3]

#include "audio/gap_detector.h"
#include "audio/loudness_profile.h"
#include "audio/whisper_pipeline.h"
#include "audio/whisper_transcriber.h"
#include "bench_audio.h"
#include "bench_report.h"
#include "pipeline/session_processor.h"
#include "scripted_model.h"
#include "support/background.h"
#include "support/data_root.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QThreadPool>

#include <QCoro/QCoroTask>

#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>

namespace {

using namespace kestrove;
using Clock = std::chrono::steady_clock;
using Kind = SessionStage::Kind;

// When each stage was first reported.
class StageClock {
public:
    void mark(const SessionStage& stage)
    {
        std::lock_guard guard(lock_);
        started_.try_emplace(stage.kind, Clock::now());
    }

    // Seconds from the start of `from` to the start of `to` (or to `end`).
    double between(Kind from, Kind to) const { return span(started_.at(from), started_.at(to)); }
    double between(Kind from, Clock::time_point end) const { return span(started_.at(from), end); }

private:
    static double span(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

    std::mutex lock_;
    std::map<Kind, Clock::time_point> started_;
};

} // namespace

int main(int argc, char** argv)
{
    const QString models = bench::option(argc, argv, "--models");
    if (models.isEmpty()) {
        std::fprintf(stderr, "usage: %s --models <folder> [--minutes 15|45] [--cores N] [--runs N]\n", argv[0]);
        return 2;
    }
    const int minutes = bench::option(argc, argv, "--minutes", 15);
    if (minutes != 15 && minutes != 45) {
        std::fprintf(stderr, "the visits are of 15 and 45 minutes\n");
        return 2;
    }
    const int cores = bench::useProcessors(bench::option(argc, argv, "--cores", 2));
    const int runs = bench::option(argc, argv, "--runs", 3);
    QCoreApplication application(argc, argv);

    QTemporaryDir folder;
    DataRoot::setPath(folder.path());
    const QDir here(folder.path());
    const QString visit = here.filePath("visit.m4a");
    const bench::VisitAudio audio
        = bench::writeVisit(visit, 44100, minutes == 15 ? bench::fifteenMinuteVisit() : bench::fortyFiveMinuteVisit());
    const double length = audio.length;

    // Gap detection is timed on its own: the processor reports it together with the loudness.
    const LoudnessProfile profile = AudioAnalyzer::loudnessProfile(visit, 0.02);
    std::vector<double> finding;
    for (int run = 0; run < 5; ++run)
        finding.push_back(bench::seconds([&] { GapDetector::gaps(profile, GapDetectorSettings::defaults()); }));
    const double gaps = bench::median(finding);

    // What the note writer makes of every visit, answered at once.
    auto model = std::make_shared<fakes::ScriptedModel>();
    model->setFallback(fakes::ModelReply(R"({"customer_names": ["Jo"], "narrative": "Drove the white Hilux.",
        "vehicle_of_interest": "Hilux", "outcome": "Thinking it over", "needs": ["tint", "mats"]})"));

    std::vector<double> loading, measuring, trimming, transcribing, rest, whole;
    double cut = 0;
    for (int run = 0; run < runs; ++run) {
        // Transcribers of their own for each run, so that each run loads the model as the first
        // visit does. The load is timed on its own, then the processor finds the model ready.
        const SpeechModelStore::Source source { {}, models, {} };
        auto desk = std::make_shared<WhisperTranscriber>(QStringLiteral("small.en"), source);
        auto transcriber = std::make_shared<WhisperTranscriber>(QStringLiteral("small.en"), source);
        loading.push_back(bench::seconds([&] {
            QCoro::waitFor(desk->prepare());
            QCoro::waitFor(transcriber->prepare());
        }));
        const int loaded = WhisperPipeline::loadedCount();
        SessionProcessor processor { transcriber, model, AudioTrimmer {}, GapDetectorSettings::defaults(), true,
            false, false };
        StageClock clock;
        const Clock::time_point start = Clock::now();
        const ProcessedSession processed = QCoro::waitFor(processor.process(visit, here.filePath("Processed"),
            std::nullopt, QStringLiteral("Sam Rep"), std::vector<QueuedSession::WorksheetLine> {},
            [&](SessionStage stage) { clock.mark(stage); }));
        const Clock::time_point end = Clock::now();

        measuring.push_back(clock.between(Kind::analysing, Kind::trimming) - gaps);
        trimming.push_back(clock.between(Kind::trimming, Kind::transcribing));
        transcribing.push_back(clock.between(Kind::transcribing, Kind::reading));
        rest.push_back(clock.between(Kind::reading, end));
        whole.push_back(loading.back() + std::chrono::duration<double>(end - start).count());
        cut = length - processed.plan.trimmedDuration();
        std::fprintf(stderr,
            "visit run %d: %.1f s in all; %.0f s of %.0f s kept, %zu segments, %d language-model calls, %d model(s) "
            "loaded for 2 transcribers\n",
            run + 1, whole.back(), processed.plan.trimmedDuration(), length, processed.transcript.segments.size(),
            model->count(), loaded);
        model->clearCalls();
        // The next run loads the model afresh: the pool lets go of its finished work's results too.
        processor.transcriber.reset();
        desk.reset();
        transcriber.reset();
        backgroundPool().waitForDone();
    }

    const QString visitName = QStringLiteral("%1 min visit%2").arg(minutes).arg(runs == 1 ? ", one run" : "");
    const auto stage = [&](const QString& name, const std::vector<double>& spent) {
        const double seconds = bench::median(spent);
        bench::row(QStringLiteral("%1, %2").arg(visitName, name),
            QStringLiteral("%1 (%2 x length)").arg(bench::secondsText(seconds)).arg(seconds / length, 0, 'f', 4));
    };
    const QString kept = cut > 0 ? QStringLiteral("%1 min of dead air cut").arg(cut / 60, 0, 'f', 1)
                                 : QStringLiteral("nothing cut");
    const QString where = QStringLiteral("%1 cores, %2 min of speech, %3, language model scripted")
                              .arg(cores)
                              .arg(audio.speech / 60, 0, 'f', 1)
                              .arg(kept);
    stage(QStringLiteral("loudness"), measuring);
    stage(QStringLiteral("gaps"), { gaps });
    stage(QStringLiteral("trim"), trimming);
    stage(QStringLiteral("speech model load"), loading);
    stage(QStringLiteral("transcription"), transcribing);
    stage(QStringLiteral("the rest (routing, note, write-up)"), rest);
    const double fraction = bench::median(whole) / length;
    const QString figure
        = QStringLiteral("%1 (%2 x length)").arg(bench::secondsText(bench::median(whole))).arg(fraction, 0, 'f', 3);
    // The target is the continuous talk's; the long visit's test drive would flatter it.
    if (minutes == 15)
        bench::row(QStringLiteral("%1, whole processing (%2)").arg(visitName, where), figure, "< 0.3 x length", fraction < 0.3);
    else
        bench::row(QStringLiteral("%1, whole processing (%2)").arg(visitName, where), figure);
    const double peak = bench::peakResidentBytes();
    bench::row(QStringLiteral("%1, peak memory (both transcribers loaded, one transcribing)").arg(visitName),
        bench::megabytesText(peak), "< 1200 MB", peak < 1.2e9);
    return 0;
}
