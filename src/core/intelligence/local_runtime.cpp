#include "intelligence/local_runtime.h"

#include "intelligence/ollama_language_model.h"
#include "support/data_root.h"
#include "support/error_text.h"
#include "support/network.h"
#include "support/process_start.h"
#include "support/service_addresses.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QProcess>
#include <QProcessEnvironment>

#include <QCoro/QCoroProcess>
#include <QCoro/QCoroTimer>

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace kestrove {
namespace {

using namespace std::chrono_literals;

constexpr int kAnswerTimeoutMs = 3000;
constexpr int kBrainTimeoutMs = 10000;
constexpr int kProbes = 40;
constexpr auto kProbeInterval = 500ms;

QString troubleText(LocalRuntime::Trouble::Kind kind, const QString& message)
{
    switch (kind) {
    case LocalRuntime::Trouble::Kind::refused:
        return message;
    case LocalRuntime::Trouble::Kind::unpack:
        return QStringLiteral("The engine download was damaged. Try again.");
    case LocalRuntime::Trouble::Kind::silent:
        return QStringLiteral("The engine didn't start. Restart Kestrove.");
    }
    return message;
}

QString describe(const std::exception& error)
{
    return describeError(error);
}

} // namespace

// Stage

QString LocalRuntime::Stage::headline() const
{
    switch (kind_) {
    case Kind::fetchingEngine:
    case Kind::fetchingBrain:
        return QStringLiteral("Setting up Kestrove");
    case Kind::failed:
        return QStringLiteral("Setup didn't finish");
    case Kind::waiting:
        return QStringLiteral("Checking");
    case Kind::starting:
        return QStringLiteral("Starting up");
    case Kind::ready:
        return QStringLiteral("Ready");
    }
    return {};
}

std::optional<QString> LocalRuntime::Stage::detail() const
{
    switch (kind_) {
    case Kind::fetchingEngine:
        return QStringLiteral("Downloading the engine");
    case Kind::fetchingBrain:
        return QStringLiteral("Downloading the model — this happens once");
    case Kind::failed:
        return message_;
    default:
        return std::nullopt;
    }
}

std::optional<double> LocalRuntime::Stage::fraction() const
{
    if (kind_ == Kind::fetchingEngine || kind_ == Kind::fetchingBrain)
        return fraction_;
    return std::nullopt;
}

bool LocalRuntime::Stage::operator==(const Stage& other) const
{
    if (kind_ != other.kind_)
        return false;
    switch (kind_) {
    case Kind::fetchingEngine:
    case Kind::fetchingBrain:
        return fraction_ == other.fraction_;
    case Kind::failed:
        return message_ == other.message_;
    default:
        return true;
    }
}

LocalRuntime::Trouble::Trouble(Kind kind, QString message) : Error(troubleText(kind, message)), kind_(kind)
{
}

// The object

LocalRuntime::Settings LocalRuntime::Settings::defaults()
{
    Settings settings;
    const ServiceAddresses addresses = ServiceAddresses::current();
    settings.library = addresses.engineLibrary;
    settings.engineSha256 = addresses.engineSha256;
    settings.port = addresses.enginePort;
    settings.folder = DataRoot::file(QStringLiteral("Engine"));
    settings.sleep = [](std::chrono::milliseconds wait) -> QCoro::Task<> { co_await QCoro::sleepFor(wait); };
    return settings;
}

LocalRuntime::LocalRuntime(Settings settings, QObject* parent) : QObject(parent), settings_(std::move(settings))
{
    if (!settings_.sleep)
        settings_.sleep = Settings::defaults().sleep;
}

LocalRuntime::~LocalRuntime()
{
    if (engine_ && engine_->state() != QProcess::NotRunning) {
        engine_->terminate();
        if (!engine_->waitForFinished(int(settings_.stopGrace.count()))) {
            engine_->kill();
            engine_->waitForFinished();
        }
    }
}

LocalRuntime& LocalRuntime::shared()
{
    // Owned by the application object, so it ends (and ends its engine) with the application.
    static LocalRuntime* instance = new LocalRuntime(Settings::defaults(), QCoreApplication::instance());
    return *instance;
}

QUrl LocalRuntime::host()
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(ServiceAddresses::current().enginePort));
}

QString LocalRuntime::modelName()
{
    return QStringLiteral("kestrove.local/kestrove/brain:1");
}

QUrl LocalRuntime::engineHost() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(settings_.port));
}

QString LocalRuntime::file(const QString& name) const
{
    return settings_.folder + QLatin1Char('/') + name;
}

QString LocalRuntime::binary() const
{
    return file(QStringLiteral("kestrove-engine"));
}

QString LocalRuntime::brains() const
{
    return file(QStringLiteral("models"));
}

void LocalRuntime::checkAlive(const Alive& self)
{
    if (!self)
        throw Gone {};
}

void LocalRuntime::setStage(const Stage& stage)
{
    // Stored before listeners hear of it, so one that reads stage() in its handler sees the new one.
    stage_ = stage;
    Q_EMIT stageChanged(stage_);
}

void LocalRuntime::start()
{
    if (work_)
        return;
    work_ = true;
    // Runs on by itself; it clears work_ when it fails so that a later start() tries again.
    run();
}

QCoro::Task<> LocalRuntime::run()
{
    // Every step checks after each wait that this object still exists (the steps' own waits too).
    const Alive self(this);
    try {
        bool settled = co_await answers();
        checkAlive(self);
        if (settled) {
            settled = co_await hasBrain();
            checkAlive(self);
        }
        if (settled) {
            setStage(Stage::ready());
            co_return;
        }
        co_await ensureEngine();
        co_await ensureBrain();
        co_await launch();
        const bool brain = co_await hasBrain();
        checkAlive(self);
        if (!brain)
            throw Trouble::refused(QStringLiteral("The model did not install."));
        setStage(Stage::ready());
    } catch (const Gone&) {
        // Ended while it waited: there is nobody left to tell.
    } catch (const std::exception& error) {
        if (self) {
            setStage(Stage::failed(describe(error)));
            work_ = false;
        }
    }
}

QCoro::Task<bool> LocalRuntime::answers() const
{
    const Network::Answer answer = co_await Network::send(
        Network::request(engineHost(), QStringLiteral("api/tags"), kAnswerTimeoutMs), QByteArrayLiteral("GET"));
    co_return answer.status == 200;
}

QCoro::Task<QJsonDocument> LocalRuntime::fetchJSON(QNetworkRequest request, QString what)
{
    // The status is not looked at: what the body holds decides.
    const Network::Answer answer = co_await Network::send(std::move(request), QByteArrayLiteral("GET"));
    if (!answer.arrived())
        throw NetworkError(answer.failure);
    QJsonParseError error {};
    QJsonDocument document = QJsonDocument::fromJson(answer.body, &error);
    if (error.error != QJsonParseError::NoError)
        throw Error(QStringLiteral("%1 is not JSON: %2").arg(what, error.errorString()));
    co_return document;
}

QCoro::Task<bool> LocalRuntime::hasBrain() const
{
    const QJsonDocument tags
        = co_await fetchJSON(Network::request(engineHost(), QStringLiteral("api/tags"), kBrainTimeoutMs),
            QStringLiteral("The engine's model list"));
    const std::optional<QStringList> names = OllamaLanguageModel::listedModels(tags);
    if (!names)
        co_return false;
    const QString wanted = modelName();
    co_return std::any_of(names->begin(), names->end(), [&](const QString& name) { return name.startsWith(wanted); });
}

QCoro::Task<> LocalRuntime::launch()
{
    const Alive self(this);
    setStage(Stage::starting());
    // A child from an earlier run of the set-up would hold the port; it goes first.
    co_await stop();
    checkAlive(self);

    auto process = std::make_unique<QProcess>();
    process->setProgram(binary());
    process->setArguments({ QStringLiteral("serve") });
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("OLLAMA_HOST"), QStringLiteral("127.0.0.1:%1").arg(settings_.port));
    environment.insert(QStringLiteral("OLLAMA_MODELS"), brains());
    environment.insert(QStringLiteral("OLLAMA_KEEP_ALIVE"), QStringLiteral("20m"));
    // The CRM token is the application's secret, not the engine's.
    environment.remove(QStringLiteral("KESTROVE_HUBSPOT_TOKEN"));
    process->setProcessEnvironment(environment);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    // The engine ends with the application, even when the application dies without stop().
    const pid_t parent = getpid();
    process->setChildProcessModifier([parent] {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(127);
    });

    const bool started = co_await startProcess(*process);
    checkAlive(self);
    if (!started)
        throw Error(process->errorString());
    engine_ = std::move(process);

    // The wait kept in this frame: what it captures must last as long as it runs.
    const auto sleep = settings_.sleep;
    for (int probe = 0; probe < kProbes; ++probe) {
        const bool answered = co_await answers();
        checkAlive(self);
        if (answered)
            co_return;
        co_await sleep(kProbeInterval);
        checkAlive(self);
    }
    // An engine that never answered is of no use, and would hold the port against a retry.
    co_await stop();
    throw Trouble::silent();
}

QCoro::Task<> LocalRuntime::stop()
{
    std::unique_ptr<QProcess> process = std::move(engine_);
    if (!process || process->state() == QProcess::NotRunning)
        co_return;
    process->terminate();
    if (co_await qCoro(*process).waitForFinished(settings_.stopGrace))
        co_return;
    if (process->state() != QProcess::NotRunning) {
        process->kill();
        co_await qCoro(*process).waitForFinished(std::chrono::milliseconds(-1));
    }
}

} // namespace kestrove
