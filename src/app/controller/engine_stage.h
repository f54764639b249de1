#pragma once

#include "intelligence/local_runtime.h"

#include <QObject>
#include <QPointer>

#include <optional>

namespace kestrove {

// The local engine's set-up stage as a view shows it: the followed engine's own, or a stage
// pinned in its place. One piece for every view that reads the engine's stage.
class EngineStage : public QObject {
    Q_OBJECT

public:
    explicit EngineStage(QObject* parent = nullptr);
    ~EngineStage() override;

    LocalRuntime* runtime() const { return runtime_; }
    // Follows `runtime`'s stage from now on (none: the waiting stage). Emits nothing: the caller
    // tells its own view that everything changed.
    void follow(LocalRuntime* runtime);

    // The pinned stage, else the followed engine's, else waiting.
    LocalRuntime::Stage stage() const;

    // Shows `stage` in place of the engine's own until cleared with none: lets tests and the
    // pictures show each stage of a shared engine that has long settled.
    void pin(std::optional<LocalRuntime::Stage> stage);

Q_SIGNALS:
    void changed();

private:
    QPointer<LocalRuntime> runtime_;
    QMetaObject::Connection connection_;
    std::optional<LocalRuntime::Stage> pinned_;
};

} // namespace kestrove
