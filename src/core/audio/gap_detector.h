#pragma once

#include "audio/gap.h"
#include "audio/loudness_profile.h"

#include <QtGlobal>

#include <optional>
#include <vector>

namespace kestrove {

struct GapDetectorSettings {
    std::optional<float> thresholdDBFS;  // frames below it are quiet; none: calibrated per profile
    double minimumGapDuration = 300.0;   // shortest gap, after the edge padding is taken off
    double speechHangover = 2.0;         // pauses up to this long inside speech stay speech
    double noiseIslandTolerance = 3.0;   // noises up to this long inside quiet stay quiet
    double edgePadding = 1.0;            // audio kept on each side of a cut

    // The settings the processor uses (`default` in other languages).
    static GapDetectorSettings defaults() { return {}; }
};

// Finds long stretches of dead air in a loudness profile.
namespace GapDetector {

// Gaps in time order, none overlapping; none for an empty profile.
std::vector<Gap> gaps(const LoudnessProfile& profile, const GapDetectorSettings& settings);

// Between the noise floor and the speech level, in 32-bit arithmetic.
float calibratedThreshold(const LoudnessProfile& profile);

// Quiet runs of at most `maxQuietRun` frames with loud frames on both sides become loud.
void joinSpeech(std::vector<bool>& quiet, qint64 maxQuietRun);
// Loud runs of at most `maxRun` frames with quiet frames on both sides become quiet.
void absorbNoiseIslands(std::vector<bool>& quiet, qint64 maxRun);

} // namespace GapDetector

} // namespace kestrove
