#pragma once

#include "engine_stage.h"
#include "screen_model.h"

#include "intelligence/local_runtime.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace kestrove::SetupBanner {

// What the banner shows of a stage.
struct Texts {
    bool shown = false;
    bool downloading = false;
    bool failed = false;
    QString headline;
    QString detail;
    double fraction = 0;
    QString percent; // the whole percent cut toward zero, "42%"; empty but for a download

    bool operator==(const Texts&) const = default;
};

Texts texts(const LocalRuntime::Stage& stage);

} // namespace kestrove::SetupBanner

namespace kestrove {

// The engine set-up banner: shown while the engine or its model downloads and after the set-up
// failed, with nothing at all at the other stages.
class SetupBannerModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    // The engine followed: the controller's (`session`) unless one is set.
    Q_PROPERTY(QObject* runtime READ runtimeObject WRITE setRuntime NOTIFY runtimeChanged)
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(bool downloading READ downloading NOTIFY changed)
    Q_PROPERTY(bool failed READ failed NOTIFY changed)
    Q_PROPERTY(QString headline READ headline NOTIFY changed)
    Q_PROPERTY(QString detail READ detail NOTIFY changed)
    Q_PROPERTY(double fraction READ fraction NOTIFY changed)
    Q_PROPERTY(QString percent READ percent NOTIFY changed)

public:
    explicit SetupBannerModel(QObject* parent = nullptr);
    ~SetupBannerModel() override;

    QObject* runtimeObject() const { return runtime(); }
    void setRuntime(QObject* runtime);

    bool shown() const { return current().shown; }
    bool downloading() const { return current().downloading; }
    bool failed() const { return current().failed; }
    QString headline() const { return current().headline; }
    QString detail() const { return current().detail; }
    double fraction() const { return current().fraction; }
    QString percent() const { return current().percent; }

    // Starts the engine's set-up again (nothing while one runs).
    Q_INVOKABLE void tryAgain();

    // Shows `stage` in place of the engine's own until cleared with none (EngineStage::pin).
    void pin(std::optional<LocalRuntime::Stage> stage) { engine_.pin(std::move(stage)); }

Q_SIGNALS:
    void runtimeChanged();

private:
    LocalRuntime* runtime() const;
    SetupBanner::Texts current() const;
    // Follows the engine in use, and announces it.
    void refresh();

    QPointer<LocalRuntime> runtime_;
    EngineStage engine_;
};

} // namespace kestrove
