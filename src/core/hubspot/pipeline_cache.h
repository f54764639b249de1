#pragma once

#include "hubspot/pipeline_stage.h"

#include <QDateTime>

#include <functional>
#include <optional>
#include <vector>

namespace kestrove {

// The deal pipeline's stages, held for a day and shared by every client value. One list, not one
// per pipeline. Used from the main thread only, so its calls never overlap.
class PipelineCache {
public:
    using Clock = std::function<QDateTime()>;

    static PipelineCache& shared();

    // The stages while they are fresh (stored less than a day ago) and not empty.
    std::optional<std::vector<PipelineStage>> known() const;
    void remember(std::vector<PipelineStage> stages);

    // For tests: the clock that stamps and ages the list, and a way back to the empty cache.
    void setClock(Clock clock);
    void forget();

private:
    PipelineCache();

    std::vector<PipelineStage> stages_;
    std::optional<QDateTime> read_;
    Clock clock_;
};

} // namespace kestrove
