/*
 * Turns the loudness of each frame into the stretches to cut from a recording. gaps() marks frames
 * quiet or loud against a threshold, given or calibrated from the profile's own percentiles,
 * smooths the marks in place, then reports the quiet runs that are long enough, less the padding
 * at both ends. No state is kept between calls.
 */
#include "audio/gap_detector.h"

#include <algorithm>
#include <cmath>

namespace kestrove::GapDetector {
namespace {

// Frames in a time, halves away from zero; absurd values become "more frames than any profile".
qint64 framesIn(double seconds, double frameDuration)
{
    const double frames = std::round(seconds / frameDuration);
    if (std::isnan(frames))
        return 0;
    return static_cast<qint64>(std::clamp(frames, -1e15, 1e15));
}

// Every maximal run of `value` with the other value on both sides, at most `maxRun` long, flips.
void flipInnerRuns(std::vector<bool>& flags, bool value, qint64 maxRun)
{
    const auto count = static_cast<qint64>(flags.size());
    qint64 i = 0;
    while (i < count) {
        if (flags[static_cast<size_t>(i)] != value) {
            ++i;
            continue;
        }
        const qint64 start = i;
        while (i < count && flags[static_cast<size_t>(i)] == value)
            ++i;
        if (start > 0 && i < count && i - start <= maxRun)
            std::fill(flags.begin() + start, flags.begin() + i, !value);
    }
}

} // namespace

float calibratedThreshold(const LoudnessProfile& profile)
{
    const float floor = profile.percentile(0.1);
    const float speech = profile.percentile(0.9);
    // Written as a negation so that NaN levels also end here.
    if (!(floor + 10.0f < speech))
        return floor - 1.0f;
    // A floor of -60 and speech at -20 give -46; the 4 dB minimum decides only when the two are
    // less than about 11.4 dB apart.
    return std::max(floor + (speech - floor) * 0.35f, floor + 4.0f);
}

void joinSpeech(std::vector<bool>& quiet, qint64 maxQuietRun)
{
    flipInnerRuns(quiet, true, maxQuietRun);
}

void absorbNoiseIslands(std::vector<bool>& quiet, qint64 maxRun)
{
    flipInnerRuns(quiet, false, maxRun);
}

std::vector<Gap> gaps(const LoudnessProfile& profile, const GapDetectorSettings& settings)
{
    const double fd = profile.frameDuration;
    if (profile.dbfs.empty() || !(fd > 0) || !std::isfinite(fd))
        return {};
    const float threshold = settings.thresholdDBFS ? *settings.thresholdDBFS : calibratedThreshold(profile);

    std::vector<bool> quiet(profile.dbfs.size());
    for (size_t i = 0; i < quiet.size(); ++i)
        quiet[i] = profile.dbfs[i] < threshold;

    // Speech is joined first: two-second phrases with one-second pauses become one long run, where
    // the default island tolerance of three seconds would otherwise erase each phrase.
    if (const qint64 h = framesIn(settings.speechHangover, fd); h >= 1)
        joinSpeech(quiet, h);
    if (const qint64 k = framesIn(settings.noiseIslandTolerance, fd); k >= 1)
        absorbNoiseIslands(quiet, k);
    // By default 302 seconds, leaving a cut of at least about 300.
    const qint64 m = framesIn(settings.minimumGapDuration + 2 * settings.edgePadding, fd);

    std::vector<Gap> found;
    const auto count = static_cast<qint64>(quiet.size());
    qint64 runStart = -1;
    // The extra step at count acts as a loud frame and closes a run reaching the end.
    for (qint64 i = 0; i <= count; ++i) {
        const bool isQuiet = i < count && quiet[static_cast<size_t>(i)];
        if (isQuiet && runStart < 0) {
            runStart = i;
        } else if (!isQuiet && runStart >= 0) {
            if (i - runStart >= m) {
                found.push_back({ settings.edgePadding + fd * static_cast<double>(runStart),
                    fd * static_cast<double>(i) - settings.edgePadding });
            }
            runStart = -1;
        }
    }
    return found;
}

} // namespace kestrove::GapDetector
