// Our transcriber against the speech engine's own command-line program, built from the same
// source with the same flags: the same 16 kHz recording, the same model file, the same number of
// threads and the same decoding settings (greedy, best of 5, the dealership vocabulary as the
// prompt of every window). Target: ours within 5 % of theirs.
//
// transcription_bench --models <folder with ggml-small.en.bin> --cli <whisper-cli> [--threads 2] [--runs 3]
// When the data root's Models folder holds a real ggml-small.en.bin, it is measured as well.

#include "audio/audio_decoder.h"
#include "audio/audio_trimmer.h"
#include "audio/gap_detector.h"
#include "audio/loudness_profile.h"
#include "audio/whisper_pipeline.h"
#include "audio/whisper_transcriber.h"
#include "bench_audio.h"
#include "bench_report.h"
#include "support/data_root.h"
#include "whisper_test_model.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <QCoro/QCoroTask>

#include <cstdio>

namespace {

using namespace kestrove;

const QString kModel = QStringLiteral("small.en");

// The vocabulary prompt as the transcriber sends it (its last 160 tokens), as text.
QByteArray promptText(const QString& modelPath)
{
    const std::shared_ptr<SpeechPipeline> pipeline = WhisperPipeline::load(modelPath);
    QByteArray text;
    for (const int token : WhisperTranscriber::promptTokens(pipeline ? pipeline->tokenizer() : nullptr))
        text += test::englishTokens().at(size_t(token));
    return text;
}

// The visit as the processor hands it to the transcriber: dead air cut, then at 16 kHz.
std::vector<float> trimmedVisit(const QDir& folder)
{
    const QString visit = folder.filePath("visit.m4a");
    const QString trimmed = folder.filePath("visit-trimmed.m4a");
    bench::writeVisit(visit, 44100, bench::fifteenMinuteVisit());
    const LoudnessProfile profile = AudioAnalyzer::loudnessProfile(visit, 0.02);
    const TrimPlan plan(profile.time(qint64(profile.dbfs.size())), GapDetector::gaps(profile, GapDetectorSettings::defaults()));
    AudioTrimmer {}.writeNow(plan, visit, trimmed);
    return decodeMono(trimmed, 16000);
}

struct Outcome {
    double seconds = 0;
    size_t segments = 0;
};

Outcome ours(const QString& modelFolder, const QString& wave)
{
    Outcome outcome;
    outcome.seconds = bench::seconds([&] {
        WhisperTranscriber transcriber(kModel, SpeechModelStore::Source { {}, modelFolder, {} });
        outcome.segments = QCoro::waitFor(transcriber.transcribe(wave)).segments.size();
    });
    return outcome;
}

Outcome theirs(const QString& cli, const QString& modelPath, const QString& wave, int threads, const QByteArray& prompt)
{
    Outcome outcome;
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    outcome.seconds = bench::seconds([&] {
        process.start(cli, { "-m", modelPath, "-f", wave, "-t", QString::number(threads), "-l", "en", "-bs", "1", "-bo", "5",
                               "--prompt", QString::fromUtf8(prompt), "--carry-initial-prompt", "-np" });
        process.waitForFinished(-1);
    });
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(cli), process.readAllStandardError().constData());
        std::exit(1);
    }
    for (const QByteArray& line : process.readAllStandardOutput().split('\n'))
        outcome.segments += line.contains("-->") ? 1 : 0;
    return outcome;
}

void compare(const QString& label, const QString& modelFolder, const QString& cli, const QString& wave, double length,
    int threads, int runs)
{
    const QString modelPath = QDir(modelFolder).filePath(SpeechModelStore::fileName(kModel));
    const QByteArray prompt = promptText(modelPath);
    std::vector<double> mine, engine;
    for (int run = 0; run < runs; ++run) {
        // Taken in turn, so that a change in the machine's load falls on both alike.
        const Outcome a = ours(modelFolder, wave);
        const Outcome b = theirs(cli, modelPath, wave, threads, prompt);
        std::fprintf(stderr, "%s run %d: ours %.2f s (%zu segments), whisper-cli %.2f s (%zu segments)\n", qPrintable(label),
            run + 1, a.seconds, a.segments, b.seconds, b.segments);
        if (a.segments != b.segments)
            std::fprintf(stderr, "  the two transcripts differ in length: the comparison is not like for like\n");
        mine.push_back(a.seconds);
        engine.push_back(b.seconds);
    }
    const double ratio = bench::median(mine) / bench::median(engine);
    const QString where = QStringLiteral("%1, %2 threads, %3 s").arg(label).arg(threads).arg(length, 0, 'f', 0);
    bench::row(QStringLiteral("transcription, ours (%1)").arg(where), bench::secondsText(bench::median(mine)));
    bench::row(QStringLiteral("transcription, whisper-cli (%1)").arg(where), bench::secondsText(bench::median(engine)));
    bench::row(QStringLiteral("transcription, ours / whisper-cli (%1)").arg(label), QString::number(ratio, 'f', 3),
        "<= 1.05", ratio <= 1.05);
}

} // namespace

int main(int argc, char** argv)
{
    const QString models = bench::option(argc, argv, "--models");
    const QString cli = bench::option(argc, argv, "--cli");
    if (models.isEmpty() || cli.isEmpty()) {
        std::fprintf(stderr, "usage: %s --models <folder> --cli <whisper-cli> [--threads N] [--runs N]\n", argv[0]);
        return 2;
    }
    const int threads = bench::useProcessors(bench::option(argc, argv, "--threads", 2));
    const int runs = bench::option(argc, argv, "--runs", 3);
    QCoreApplication application(argc, argv);
    std::fprintf(stderr, "transcription: %d processors, the transcriber uses %d threads\n", threads,
        std::min(QThread::idealThreadCount(), 8));

    // A real model kept in the data root, when there is one; then nothing else of the data root.
    const QString realModels = SpeechModelStore::Source::defaults().folder;
    QTemporaryDir folder;
    DataRoot::setPath(folder.path());

    const std::vector<float> samples = trimmedVisit(QDir(folder.path()));
    const QString wave = QDir(folder.path()).filePath("visit-16k.wav");
    if (!bench::writeWave(wave, samples, 16000))
        return 1;
    const double length = double(samples.size()) / 16000;

    compare(QStringLiteral("small-shaped random model"), models, cli, wave, length, threads, runs);
    if (QFileInfo(QDir(realModels).filePath(SpeechModelStore::fileName(kModel))).isFile())
        compare(QStringLiteral("real small.en"), realModels, cli, wave, length, threads, runs);
    return 0;
}
