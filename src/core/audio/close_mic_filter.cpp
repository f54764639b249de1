#include "audio/close_mic_filter.h"

#include "support/diagnostic_log.h"

#include <algorithm>
#include <cmath>

namespace kestrove::CloseMicFilter {
namespace {

// A frame index from a time, truncated toward zero and kept within 0…count.
qint64 frameAt(double seconds, double frameDuration, qint64 count)
{
    const double index = std::trunc(seconds / frameDuration);
    if (std::isnan(index))
        return 0;
    return static_cast<qint64>(std::clamp(index, 0.0, static_cast<double>(count)));
}

// The level at (count − 1) × share, truncated, of ascending levels.
float atShare(const std::vector<float>& sorted, double share)
{
    return sorted[static_cast<size_t>(static_cast<double>(sorted.size() - 1) * share)];
}

} // namespace

std::vector<float> levels(const Transcript& transcript, const LoudnessProfile& profile)
{
    const auto count = static_cast<qint64>(profile.dbfs.size());
    std::vector<float> result;
    result.reserve(transcript.segments.size());
    std::vector<float> under;
    for (const TranscriptSegment& segment : transcript.segments) {
        const qint64 first = frameAt(segment.start, profile.frameDuration, count);
        const qint64 end = frameAt(segment.end, profile.frameDuration, count);
        if (end <= first) {
            result.push_back(LoudnessProfile::floorDB);
            continue;
        }
        under.assign(profile.dbfs.begin() + first, profile.dbfs.begin() + end);
        std::sort(under.begin(), under.end());
        result.push_back(atShare(under, 0.9));
    }
    return result;
}

float splitPoint(const std::vector<float>& levels, float desk, float tolerance)
{
    const float fallback = desk - tolerance;
    const auto count = static_cast<qint64>(levels.size());
    if (count < 10)
        return fallback;
    const auto low = static_cast<qint64>(static_cast<double>(count) * 0.1);
    const qint64 high = std::min(count - 1, static_cast<qint64>(static_cast<double>(count) * 0.9));
    if (high <= low)
        return fallback;
    float bestRise = 0;
    qint64 best = -1;
    for (qint64 i = low; i < high; ++i) {
        const float rise = levels[static_cast<size_t>(i + 1)] - levels[static_cast<size_t>(i)];
        if (rise > bestRise) {
            bestRise = rise;
            best = i;
        }
    }
    if (best < 0 || bestRise < 6.0f)
        return fallback;
    float split = (levels[static_cast<size_t>(best)] + levels[static_cast<size_t>(best + 1)]) / 2.0f;
    split = std::max(split, desk - 30.0f);
    return std::min(split, desk - 4.0f);
}

Result closeMicOnly(const Transcript& transcript, const LoudnessProfile& profile, float toleranceDB, double window)
{
    const std::vector<float> measured = levels(transcript, profile);
    if (measured.empty())
        return { transcript, 0, LoudnessProfile::floorDB };

    const auto& segments = transcript.segments;
    Transcript kept { {}, transcript.language };
    std::vector<float> splits;
    std::vector<float> nearby;
    for (size_t i = 0; i < segments.size(); ++i) {
        nearby.clear();
        // The segment itself always counts, so a window of no width (or none at all) leaves one.
        for (size_t j = 0; j < segments.size(); ++j) {
            if (j == i || std::abs(segments[j].start - segments[i].start) <= window * 0.5)
                nearby.push_back(measured[j]);
        }
        std::sort(nearby.begin(), nearby.end());
        const float split = splitPoint(nearby, atShare(nearby, 0.95), toleranceDB);
        splits.push_back(split);
        if (measured[i] >= split)
            kept.segments.push_back(segments[i]);
    }
    std::sort(splits.begin(), splits.end());
    const float threshold = splits[splits.size() / 2];

    const auto count = static_cast<double>(segments.size());
    if (static_cast<double>(kept.segments.size()) >= count * 0.2)
        return { kept, static_cast<int>(segments.size() - kept.segments.size()), threshold };
    diagnose(QStringLiteral("close-mic filter kept too little; using everything"));
    return { transcript, 0, threshold };
}

} // namespace kestrove::CloseMicFilter
