#pragma once

#include "audio/transcript.h"
#include "audio/trim_plan.h"

namespace kestrove::TranscriptAssembler {

// Puts each cut gap's marker text into the transcript of the trimmed audio, as a segment of no
// length at the trimmed time where the gap was cut, before the first segment starting there or later.
Transcript insertingGapMarkers(const Transcript& transcript, const TrimPlan& plan);

} // namespace kestrove::TranscriptAssembler
