// Our transcriber against the speech engine's own command-line program, built from the same
// source with the same flags: the same 16 kHz recording (five minutes of conversation), the same
// model file, the same number of threads, the same flash-attention setting and the same decoding
// settings (greedy, best of 5, the dealership vocabulary as the prompt of every window), except
// two that the program has no switch for: it suppresses a blank first token and caps the first
// timestamp at 1 s, where ours does neither. On the random-weight model these can change how many
// tokens are decoded and how many windows fall back to a higher temperature, so both sides' own
// counts are compared: with equal work the times are, otherwise the times per decoded token.
// Target: ours within 2 % of theirs.
//
// Each side runs as a process of its own (start, model load, transcription), timed from start to
// exit. Where there are processors enough, the two run at once on processors of their own: on a
// shared machine the load changes by tens of percent from one minute to the next, and only two
// runs made at the same moment meet the same load. Otherwise they run one after the other. Each
// run races them twice, trading processors (or order) between the two races.
//
// transcription_bench --models <folder with ggml-small.en.bin> --cli <whisper-cli> [--threads 2] [--runs 3]
// When the data root's Models folder holds a real ggml-small.en.bin, it is measured as well.

#include "audio/audio_decoder.h"
#include "audio/whisper_pipeline.h"
#include "audio/whisper_transcriber.h"
#include "bench_audio.h"
#include "bench_report.h"
#include "support/data_root.h"
#include "whisper_test_model.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <QCoro/QCoroTask>

#include <algorithm>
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

constexpr double kTalkSeconds = 300;

// Five minutes of a visit's conversation at 16 kHz, as the engine reads it.
std::vector<float> conversation(const QDir& folder)
{
    const QString visit = folder.filePath("talk.m4a");
    bench::writeVisit(visit, 44100, { { kTalkSeconds, true } });
    return decodeMono(visit, 16000);
}

// One side of a comparison: a program, its arguments and how to count the segments it prints.
struct Side {
    QString program;
    QStringList arguments;
    QByteArray segmentMark; // a line holding it is one segment
    bool ours = false;
};

// How much decoding a side did, from the engine's own counts: the tokens decoded one at a time
// after each window's prompt (on every try) and the tries thrown away for a higher temperature.
struct Work {
    int windows = -1; // -1: not said
    int decoded = 0;
    int fallbacks = 0;
    QByteArray byWindow; // ours only: tokens/fallbacks of each window

    bool operator==(const Work& other) const { return decoded == other.decoded && fallbacks == other.fallbacks; }
};

struct Outcome {
    double seconds = 0;
    QByteArrayList segments; // the text of each
    Work work;
};

// The first match's captures of `pattern` in `text` as numbers; none when it does not match.
std::vector<double> numbers(const QByteArray& text, const char* pattern)
{
    const QRegularExpressionMatch match = QRegularExpression(QLatin1String(pattern)).match(QString::fromUtf8(text));
    std::vector<double> found;
    for (int i = 1; match.hasMatch() && i <= match.lastCapturedIndex(); ++i)
        found.push_back(match.captured(i).toDouble());
    return found;
}

// Our transcriber logs "whisper: 10 windows, 859 tokens decoded, 0 fallbacks, … (tokens/fallbacks by
// window: 86/0 …)".
Work ourWork(const QByteArray& log)
{
    Work work;
    const std::vector<double> found = numbers(log, R"(whisper: (\d+) windows, (\d+) tokens decoded, (\d+) fallbacks)");
    if (found.size() == 3)
        work = { int(found[0]), int(found[1]), int(found[2]), {} };
    const QRegularExpressionMatch list = QRegularExpression(QStringLiteral(R"(by window: ([0-9/ ]+))")).match(QString::fromUtf8(log));
    if (list.hasMatch())
        work.byWindow = list.captured(1).trimmed().toUtf8();
    return work;
}

// whisper-cli prints the engine's timings: "fallbacks =   0 p /   0 h" (a thrown-away try counts
// once under p; h counts each of its decoders that failed on entropy), and "decode time = … ms /
// N runs" (one token each) and "batchd time = … ms / N runs" (N counts tokens); a count of 0 is
// printed as 1, so a count under no time is none.
Work cliWork(const QByteArray& log)
{
    Work work;
    if (const std::vector<double> found = numbers(log, R"(fallbacks =\s*(\d+) p)"); found.size() == 1)
        work.fallbacks = int(found[0]);
    for (const char* pattern : { R"(decode time =\s*([0-9.]+) ms /\s*(\d+) runs)", R"(batchd time =\s*([0-9.]+) ms /\s*(\d+) runs)" }) {
        if (const std::vector<double> found = numbers(log, pattern); found.size() == 2 && found[0] > 0)
            work.decoded += int(found[1]);
    }
    return work;
}

// Runs the sides at once, each on its own processors (or one after the other, in the order given,
// when a side has no processors of its own); gives their outcomes in the order given.
std::vector<Outcome> race(const std::vector<Side>& sides, const std::vector<std::vector<int>>& processors, bool atOnce)
{
    std::vector<std::unique_ptr<QProcess>> processes;
    std::vector<QElapsedTimer> clocks(sides.size());
    std::vector<Outcome> outcomes(sides.size());
    QEventLoop loop;
    size_t running = 0;
    for (size_t i = 0; i < sides.size(); ++i) {
        auto& process = processes.emplace_back(std::make_unique<QProcess>());
        const std::vector<int> mine = processors[i];
        process->setChildProcessModifier([mine] { bench::keepTo(mine); });
        QObject::connect(process.get(), &QProcess::finished, &loop, [&, i] {
            outcomes[i].seconds = double(clocks[i].nsecsElapsed()) / 1e9;
            if (--running == 0)
                loop.quit();
        });
    }
    const auto start = [&](size_t i) {
        ++running;
        clocks[i].start();
        processes[i]->start(sides[i].program, sides[i].arguments);
    };
    if (atOnce) {
        for (size_t i = 0; i < sides.size(); ++i)
            start(i);
        loop.exec();
    } else {
        for (size_t i = 0; i < sides.size(); ++i) {
            start(i);
            loop.exec();
        }
    }
    for (size_t i = 0; i < sides.size(); ++i) {
        QProcess& process = *processes[i];
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            std::fprintf(stderr, "%s failed: %s\n", qPrintable(sides[i].program), process.readAllStandardError().constData());
            std::exit(1);
        }
        const QByteArray log = process.readAllStandardError();
        outcomes[i].work = sides[i].ours ? ourWork(log) : cliWork(log);
        for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
            if (const qsizetype mark = line.indexOf(sides[i].segmentMark); mark >= 0)
                outcomes[i].segments.append(line.mid(mark + sides[i].segmentMark.size()).trimmed());
        }
    }
    return outcomes;
}

void compare(const QString& label, const QString& modelFolder, const QString& cli, const QString& wave, double length,
    int threads, int runs)
{
    const QString modelPath = QDir(modelFolder).filePath(SpeechModelStore::fileName(kModel));
    const QByteArray prompt = promptText(modelPath);
    const Side ours { QCoreApplication::applicationFilePath(), { "--transcribe", wave, "--models", modelFolder }, "] ",
        true };
    const Side theirs { cli,
        { "-m", modelPath, "-f", wave, "-t", QString::number(threads), "-l", "en", "-bs", "1", "-bo", "5", "--prompt",
            QString::fromUtf8(prompt), "--carry-initial-prompt", "-ng",
            WhisperPipeline::kFlashAttention ? "-fa" : "-nfa" },
        "]  " };

    const std::vector<int> allowed = bench::allowedProcessors();
    const auto count = size_t(threads);
    const bool atOnce = allowed.size() >= 2 * count;
    const std::vector<int> first(allowed.begin(), allowed.begin() + qsizetype(std::min(count, allowed.size())));
    const std::vector<int> second = atOnce ? std::vector<int>(allowed.begin() + qsizetype(count), allowed.begin() + qsizetype(2 * count)) : first;

    std::vector<double> mine, engine, ratios;
    Work ourWork, theirWork;
    bool equal = true; // every race decoded as much on both sides
    for (int run = 0; run < runs; ++run) {
        // A run is two races with the two trading processors (or, one after the other, the order):
        // processors of a shared machine are not all equally quick.
        const std::vector<Outcome> one = race({ ours, theirs }, { first, second }, atOnce);
        const std::vector<Outcome> two = race({ theirs, ours }, { first, second }, atOnce);
        const Outcome a { (one[0].seconds + two[1].seconds) / 2, one[0].segments, one[0].work };
        const Outcome b { (one[1].seconds + two[0].seconds) / 2, one[1].segments, one[1].work };
        std::fprintf(stderr, "%s run %d: ours %.2f + %.2f s (%lld segments), whisper-cli %.2f + %.2f s (%lld segments)\n",
            qPrintable(label), run + 1, one[0].seconds, two[1].seconds, qlonglong(a.segments.size()), one[1].seconds,
            two[0].seconds, qlonglong(b.segments.size()));
        for (const auto& [side, work] : { std::pair { "ours", one[0].work }, std::pair { "ours", two[1].work },
                 std::pair { "whisper-cli", one[1].work }, std::pair { "whisper-cli", two[0].work } }) {
            std::fprintf(stderr, "  %s: %d tokens decoded, %d fallbacks%s%s\n", side, work.decoded, work.fallbacks,
                work.byWindow.isEmpty() ? "" : "; tokens/fallbacks by window: ", work.byWindow.constData());
        }
        if (a.segments != b.segments || one[0].segments != two[1].segments || one[1].segments != two[0].segments)
            std::fprintf(stderr, "  the transcripts differ\n");
        equal = equal && one[0].work == one[1].work && two[0].work == two[1].work && one[0].work == two[1].work;
        ourWork = a.work;
        theirWork = b.work;
        mine.push_back(a.seconds);
        engine.push_back(b.seconds);
        // Unequal work is compared per decoded token.
        ratios.push_back(equal ? a.seconds / b.seconds
                               : (a.seconds / std::max(a.work.decoded, 1)) / (b.seconds / std::max(b.work.decoded, 1)));
    }
    const double ratio = bench::median(ratios);
    const QString where = QStringLiteral("%1, %2 threads, %3 s of talk, %4, flash attention %5")
                              .arg(label)
                              .arg(threads)
                              .arg(length, 0, 'f', 0)
                              .arg(atOnce ? QStringLiteral("side by side") : QStringLiteral("in turn"))
                              .arg(WhisperPipeline::kFlashAttention ? QStringLiteral("on") : QStringLiteral("off"));
    const auto perToken = [](double seconds, const Work& work) {
        return QStringLiteral("%1 tokens decoded, %2 fallbacks, %3 ms a decoded token")
            .arg(work.decoded)
            .arg(work.fallbacks)
            .arg(work.decoded > 0 ? seconds * 1000 / work.decoded : 0.0, 0, 'f', 1);
    };
    bench::row(QStringLiteral("transcription, ours (%1; %2)").arg(where, perToken(bench::median(mine), ourWork)),
        bench::secondsText(bench::median(mine)));
    bench::row(QStringLiteral("transcription, whisper-cli (the same, but it suppresses a blank first token and caps the "
                              "first timestamp at 1 s: it has no switch for either; %1)")
                   .arg(perToken(bench::median(engine), theirWork)),
        bench::secondsText(bench::median(engine)));
    bench::row(QStringLiteral("transcription, ours / whisper-cli (%1; %2)")
                   .arg(label,
                       equal ? QStringLiteral("equal work: the same tokens decoded and fallbacks on both sides")
                             : QStringLiteral("unequal work, so per decoded token")),
        QString::number(ratio, 'f', 3), "<= 1.02", ratio <= 1.02);
}

// Our side of a comparison, in a process of its own: transcribes the file and prints a line per
// segment, its text after the times as the engine's program prints it.
int transcribe(const QString& wave, const QString& models)
{
    QTemporaryDir folder;
    DataRoot::setPath(folder.path());
    WhisperTranscriber transcriber(kModel, SpeechModelStore::Source { {}, models, {} });
    const Transcript transcript = QCoro::waitFor(transcriber.transcribe(wave));
    for (const TranscriptSegment& segment : transcript.segments)
        std::printf("[%.2f --> %.2f] %s\n", segment.start, segment.end, qPrintable(segment.text));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const QString models = bench::option(argc, argv, "--models");
    const QString wave = bench::option(argc, argv, "--transcribe");
    const QString cli = bench::option(argc, argv, "--cli");
    if (models.isEmpty() || (cli.isEmpty() && wave.isEmpty())) {
        std::fprintf(stderr, "usage: %s --models <folder> --cli <whisper-cli> [--threads N] [--runs N]\n", argv[0]);
        return 2;
    }
    QCoreApplication application(argc, argv);
    if (!wave.isEmpty())
        return transcribe(wave, models);

    const int threads = bench::option(argc, argv, "--threads", 2);
    const int runs = bench::option(argc, argv, "--runs", 3);
    std::fprintf(stderr, "transcription: %d threads a side, %zu processors to share\n", threads,
        bench::allowedProcessors().size());

    // A real model kept in the data root, when there is one; then nothing else of the data root.
    const QString realModels = SpeechModelStore::Source::defaults().folder;
    QTemporaryDir folder;
    DataRoot::setPath(folder.path());

    const std::vector<float> samples = conversation(QDir(folder.path()));
    const QString audio = QDir(folder.path()).filePath("visit-16k.wav");
    if (!bench::writeWave(audio, samples, 16000))
        return 1;
    const double length = double(samples.size()) / 16000;

    compare(QStringLiteral("small-shaped random model"), models, cli, audio, length, threads, runs);
    if (QFileInfo(QDir(realModels).filePath(SpeechModelStore::fileName(kModel))).isFile())
        compare(QStringLiteral("real small.en"), realModels, cli, audio, length, threads, runs);
    return 0;
}
