// Decoding and measuring a 15-minute 44.1 kHz mono visit in 0.02 s frames; the target is 200x.

#include "audio/loudness_profile.h"
#include "bench_audio.h"

#include <QDir>
#include <QTemporaryDir>

int main()
{
    using namespace kestrove;
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath("visit.m4a");
    const double seconds = bench::writeVisit(path, 44100, { { 900, true } });
    std::size_t frames = 0;
    const double ratio = bench::timeAgainstAudio("loudness profile", seconds,
        [&] { frames = AudioAnalyzer::loudnessProfile(path, 0.02).dbfs.size(); });
    std::printf("%zu frames; target 200x: %s\n", frames, ratio >= 200 ? "met" : "NOT met");
    return 0;
}
