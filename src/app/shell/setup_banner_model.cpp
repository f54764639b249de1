#include "setup_banner_model.h"

#include "session_view_model.h"

#include "support/whole_number.h"

namespace kestrove {

SetupBannerModel::Texts SetupBannerModel::texts(const LocalRuntime::Stage& stage)
{
    using Kind = LocalRuntime::Stage::Kind;
    Texts texts;
    switch (stage.kind()) {
    case Kind::fetchingEngine:
    case Kind::fetchingBrain:
        texts.downloading = true;
        break;
    case Kind::failed:
        texts.failed = true;
        break;
    default:
        return texts;
    }
    texts.shown = true;
    texts.headline = stage.headline();
    texts.detail = stage.detail().value_or(QString());
    if (const std::optional<double> fraction = stage.fraction()) {
        texts.fraction = *fraction;
        texts.percent = QString::asprintf("%lld%%", qint64(wholeTowardZero(*fraction * 100)));
    }
    return texts;
}

SetupBannerModel::SetupBannerModel(QObject* parent) : QObject(parent) { }

SetupBannerModel::~SetupBannerModel() = default;

void SetupBannerModel::setSession(SessionViewModel* session)
{
    if (session == session_)
        return;
    session_ = session;
    follow();
}

void SetupBannerModel::setRuntime(QObject* runtime)
{
    LocalRuntime* engine = qobject_cast<LocalRuntime*>(runtime);
    if (engine == runtime_)
        return;
    runtime_ = engine;
    follow();
}

LocalRuntime* SetupBannerModel::runtime() const
{
    if (runtime_)
        return runtime_;
    return session_ ? session_->environment().runtime : nullptr;
}

void SetupBannerModel::follow()
{
    disconnect(connection_);
    if (LocalRuntime* engine = runtime())
        connection_ = connect(engine, &LocalRuntime::stageChanged, this, &SetupBannerModel::changed);
    Q_EMIT runtimeChanged();
    Q_EMIT changed();
}

void SetupBannerModel::pin(std::optional<LocalRuntime::Stage> stage)
{
    pinned_ = std::move(stage);
    Q_EMIT changed();
}

SetupBannerModel::Texts SetupBannerModel::current() const
{
    if (pinned_)
        return texts(*pinned_);
    const LocalRuntime* engine = runtime();
    return engine ? texts(engine->stage()) : Texts {};
}

void SetupBannerModel::tryAgain()
{
    if (LocalRuntime* engine = runtime())
        engine->start();
}

} // namespace kestrove
