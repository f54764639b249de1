/*
 * Holds the stage list together with the time it was stored, and judges its age at each lookup. A
 * stale list is not erased, only withheld until remember replaces it.
 */
#include "hubspot/pipeline_cache.h"

namespace kestrove {

namespace {

constexpr qint64 freshSeconds = 86400;

} // namespace

PipelineCache::PipelineCache() : clock_([] { return QDateTime::currentDateTimeUtc(); })
{
}

PipelineCache& PipelineCache::shared()
{
    static PipelineCache cache;
    return cache;
}

std::optional<std::vector<PipelineStage>> PipelineCache::known() const
{
    if (!read_ || stages_.empty())
        return std::nullopt;
    // Exactly 86400 seconds already counts as stale; one millisecond less is still fresh.
    if (read_->msecsTo(clock_()) >= freshSeconds * 1000)
        return std::nullopt;
    return stages_;
}

void PipelineCache::remember(std::vector<PipelineStage> stages)
{
    stages_ = std::move(stages);
    // Stamped by the same clock that known reads, so ages stay consistent.
    read_ = clock_();
}

void PipelineCache::setClock(Clock clock)
{
    clock_ = std::move(clock);
}

void PipelineCache::forget()
{
    stages_.clear();
    read_.reset();
}

} // namespace kestrove
