/*
 * Reports one engine stage to views, taken from a pin if set, else from the followed engine, else
 * a default Stage.
 */
#include "engine_stage.h"

namespace kestrove {

EngineStage::EngineStage(QObject* parent) : QObject(parent) { }

EngineStage::~EngineStage() = default;

void EngineStage::follow(LocalRuntime* runtime)
{
    // Drops the former engine's signal first, or its changes would still reach views.
    disconnect(connection_);
    runtime_ = runtime;
    connection_ = runtime ? connect(runtime, &LocalRuntime::stageChanged, this, &EngineStage::changed)
                          : QMetaObject::Connection();
}

LocalRuntime::Stage EngineStage::stage() const
{
    if (pinned_)
        return *pinned_;
    return runtime_ ? runtime_->stage() : LocalRuntime::Stage {};
}

void EngineStage::pin(std::optional<LocalRuntime::Stage> stage)
{
    pinned_ = std::move(stage);
    Q_EMIT changed();
}

} // namespace kestrove
