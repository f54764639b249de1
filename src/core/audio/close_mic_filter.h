#pragma once

#include "audio/loudness_profile.h"
#include "audio/transcript.h"

#include <vector>

namespace kestrove::CloseMicFilter {

constexpr float defaultToleranceDB = 12.0f;  // split below the local desk level without a clear jump
constexpr double calibrationWindow = 300.0;  // seconds of neighbouring segments that calibrate one

struct Result {
    Transcript transcript; // the kept segments, in order
    int removed = 0;
    float threshold = LoudnessProfile::floorDB; // the median of the segments' split points
};

// One level per segment: the 90th percentile of the profile's frames under it; the floor when
// no frame lies under it. Segment times are read as times of the profile.
std::vector<float> levels(const Transcript& transcript, const LoudnessProfile& profile);

// Where quiet speech ends and desk speech begins in ascending `levels`: the middle of their
// largest rise of 6 dB or more (kept within desk − 30 … desk − 4), else desk − tolerance.
float splitPoint(const std::vector<float>& levels, float desk, float tolerance);

// Drops the segments clearly quieter than the speech within half a window of them. When that
// would keep less than a fifth, keeps everything (and says so in the diagnostic log).
Result closeMicOnly(const Transcript& transcript, const LoudnessProfile& profile, float toleranceDB, double window);

} // namespace kestrove::CloseMicFilter
