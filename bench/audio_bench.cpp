// The audio layer on one processor, as multiples of real time: decoding and measuring a 15-minute
// visit of conversation (target 200x), trimming it (target 100x; nothing in it is long enough to
// cut, and it is already encoded as the trimmed file is, so its packets are copied), trimming it
// with a minute cut from its middle (which encodes the rest again; no target), and joining three
// 5-minute recordings into one (no target).

#include "audio/audio_trimmer.h"
#include "audio/gap_detector.h"
#include "audio/loudness_profile.h"
#include "audio/recording_joiner.h"
#include "bench_audio.h"
#include "bench_report.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char** argv)
{
    using namespace kestrove;
    bench::useProcessors(1);
    QCoreApplication application(argc, argv);
    const int runs = bench::option(argc, argv, "--runs", 5);

    QTemporaryDir folder;
    const QDir here(folder.path());
    const QString visit = here.filePath("visit.m4a");
    const double length = bench::writeVisit(visit, 44100, bench::fifteenMinuteVisit()).length;
    QStringList parts;
    for (int i = 0; i < 3; ++i) {
        parts << here.filePath(QStringLiteral("part-%1.m4a").arg(i));
        bench::writeVisit(parts.last(), 44100, { { 300, true } });
    }

    std::vector<double> measuring, trimming, cutting, joining;
    TrimPlan plan;
    for (int run = 0; run < runs; ++run) {
        LoudnessProfile profile;
        measuring.push_back(bench::seconds([&] { profile = AudioAnalyzer::loudnessProfile(visit, 0.02); }));
        plan = TrimPlan(profile.time(qint64(profile.dbfs.size())), GapDetector::gaps(profile, GapDetectorSettings::defaults()));
        trimming.push_back(bench::seconds([&] { AudioTrimmer {}.writeNow(plan, visit, here.filePath("trimmed.m4a")); }));
        const TrimPlan cut(plan.originalDuration, { Gap { length / 2 - 30, length / 2 + 30 } });
        cutting.push_back(bench::seconds([&] { AudioTrimmer {}.writeNow(cut, visit, here.filePath("cut.m4a")); }));
        joining.push_back(bench::seconds([&] { RecordingJoiner::joinNow(parts, here.filePath("joined.m4a")); }));
    }
    std::fprintf(stderr, "audio: %.0f s visit, %zu gap(s) cut, %.0f s kept; medians of %d runs on 1 processor\n", length,
        plan.gaps.size(), plan.trimmedDuration(), runs);

    const double measured = length / bench::median(measuring);
    const double trimmed = length / bench::median(trimming);
    const double recut = (length - 60) / bench::median(cutting);
    const double joined = 900.0 / bench::median(joining);
    bench::row("decode + loudness, 1 core", bench::timesText(measured), ">= 200x", measured >= 200);
    bench::row("trim, 1 core", bench::timesText(trimmed), ">= 100x", trimmed >= 100);
    bench::row("trim with 1 min cut (the rest encoded again), 1 core", bench::timesText(recut));
    bench::row("join 3 x 5 min, 1 core", bench::timesText(joined));
    return 0;
}
