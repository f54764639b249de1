#include "audio/transcript_assembler.h"

#include <algorithm>

namespace kestrove::TranscriptAssembler {

Transcript insertingGapMarkers(const Transcript& transcript, const TrimPlan& plan)
{
    if (plan.gaps.empty())
        return transcript;
    std::vector<TrimPlan::Marker> markers = plan.markers();
    std::stable_sort(markers.begin(), markers.end(),
        [](const TrimPlan::Marker& a, const TrimPlan::Marker& b) { return a.offset > b.offset; });
    Transcript result = transcript;
    for (const TrimPlan::Marker& marker : markers) {
        const auto at = std::find_if(result.segments.begin(), result.segments.end(),
            [&](const TranscriptSegment& segment) { return segment.start >= marker.offset; });
        result.segments.insert(at, { marker.offset, marker.offset, marker.gap.marker() });
    }
    return result;
}

} // namespace kestrove::TranscriptAssembler
