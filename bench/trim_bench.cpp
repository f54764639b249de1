// Trimming a 15-minute 44.1 kHz visit with five-odd minutes of dead air to mono AAC; the target is 100x.

#include "audio/audio_trimmer.h"
#include "audio/gap_detector.h"
#include "audio/loudness_profile.h"
#include "bench_audio.h"

#include <QDir>
#include <QTemporaryDir>

// Plans the cuts from the loudness of a generated visit, then times the trimmed write alone, so
// analysis and gap finding don't count towards the ratio.
int main()
{
    using namespace kestrove;
    QTemporaryDir folder;
    const QString source = QDir(folder.path()).filePath("visit.m4a");
    const QString target = QDir(folder.path()).filePath("visit-trimmed.m4a");
    const double seconds = bench::writeVisit(source, 44100, { { 290, true }, { 320, false }, { 290, true } });
    const LoudnessProfile profile = AudioAnalyzer::loudnessProfile(source, 0.02);
    // The index one past the last level gives the profile's end time, which the plan takes as its
    // length.
    const TrimPlan plan(profile.time(static_cast<qint64>(profile.dbfs.size())),
        GapDetector::gaps(profile, GapDetectorSettings::defaults()));
    std::printf("%zu gap(s), %.0f s removed\n", plan.gaps.size(), plan.removedDuration());
    const double ratio = bench::timeAgainstAudio("trim", seconds, [&] { AudioTrimmer {}.writeNow(plan, source, target); });
    // A 900 s visit meets this when written within 9 s; a miss is only printed, and the exit code
    // stays 0.
    std::printf("target 100x: %s\n", ratio >= 100 ? "met" : "NOT met");
    return 0;
}
