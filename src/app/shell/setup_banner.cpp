#include "setup_banner.h"

#include "session_view_model.h"

#include "support/whole_number.h"

namespace kestrove {

namespace SetupBanner {

Texts texts(const LocalRuntime::Stage& stage)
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

} // namespace SetupBanner

SetupBannerModel::SetupBannerModel(QObject* parent) : ScreenModel(parent)
{
    connect(&engine_, &EngineStage::changed, this, &SetupBannerModel::changed);
    connect(this, &ScreenModel::sessionChanged, this, &SetupBannerModel::refresh);
}

SetupBannerModel::~SetupBannerModel() = default;

void SetupBannerModel::setRuntime(QObject* runtime)
{
    LocalRuntime* engine = qobject_cast<LocalRuntime*>(runtime);
    if (engine == runtime_)
        return;
    runtime_ = engine;
    refresh();
}

LocalRuntime* SetupBannerModel::runtime() const
{
    if (runtime_)
        return runtime_;
    return session() ? session()->environment().runtime : nullptr;
}

void SetupBannerModel::refresh()
{
    engine_.follow(runtime());
    Q_EMIT runtimeChanged();
    Q_EMIT changed();
}

SetupBanner::Texts SetupBannerModel::current() const
{
    return SetupBanner::texts(engine_.stage());
}

void SetupBannerModel::tryAgain()
{
    if (LocalRuntime* engine = runtime())
        engine->start();
}

} // namespace kestrove
