#include "session_view_model.h"

#include "continuous_sleep.h"
#include "session_tasks.h"

#include "accounts/keychain.h"
#include "accounts/team.h"
#include "audio/audio_trimmer.h"
#include "audio/customer_bench.h"
#include "audio/desk_record.h"
#include "audio/gap_detector.h"
#include "audio/recording_joiner.h"
#include "audio/session_recorder.h"
#include "audio/whisper_transcriber.h"
#include "boards/vas_watch.h"
#include "hubspot/crm.h"
#include "hubspot/deal_cache.h"
#include "hubspot/hubspot_client.h"
#include "intelligence/ollama_language_model.h"
#include "pipeline/processed_session.h"
#include "pipeline/queue_status.h"
#include "pipeline/session_processor.h"
#include "pipeline/session_queue.h"
#include "pipeline/session_worker.h"
#include "pipeline/storage_warden.h"
#include "support/data_root.h"

#include <QDir>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace kestrove {
namespace {

const QString speechModel = QStringLiteral("small.en");
constexpr double openingSeconds = 45;
constexpr int contextWindow = 16384;
constexpr double modelTimeout = 1200;

QCoro::Task<> prepareWhisper(std::shared_ptr<WhisperTranscriber> transcriber)
{
    co_await transcriber->prepare();
}

} // namespace

SessionViewModel::Speech SessionViewModel::whisper()
{
    auto transcriber = std::make_shared<WhisperTranscriber>(speechModel);
    return { transcriber, [transcriber] { return prepareWhisper(transcriber); } };
}

SessionProcessor SessionViewModel::processor(
    std::shared_ptr<Transcriber> transcriber, std::shared_ptr<const LanguageModel> model)
{
    return SessionProcessor { std::move(transcriber), std::move(model), AudioTrimmer { 44100, 64000 },
        GapDetectorSettings::defaults(), true, false, false };
}

StorageWarden SessionViewModel::warden()
{
    return StorageWarden { 86400, 5000000000 };
}

SessionViewModel::SessionViewModel(Environment environment, QObject* parent)
    : QObject(parent), environment_(std::move(environment))
{
    Environment& env = environment_;
    if (!env.seat)
        env.seat = &SeatSession::shared();
    if (!env.team)
        env.team = &Team::shared();
    if (!env.runtime)
        env.runtime = &LocalRuntime::shared();
    if (!env.crm)
        env.crm = &CRM::shared();
    addresses_ = env.addresses.value_or(ServiceAddresses::current());
    if (!env.now)
        env.now = [] { return QDateTime::currentDateTime(); };
    if (!env.sleep)
        env.sleep
            = [](std::chrono::milliseconds duration, QObject* lifetime) { return continuousSleep(duration, lifetime); };
    if (!env.makeSpeech)
        env.makeSpeech = whisper;
    if (!env.join)
        env.join = RecordingJoiner::join;
    if (!env.makeModel)
        env.makeModel = [host = env.runtime->engineHost()]() -> std::shared_ptr<const LanguageModel> {
            return std::make_shared<OllamaLanguageModel>(host, LocalRuntime::modelName(), contextWindow, modelTimeout);
        };
    support_ = env.dataFolder.isEmpty() ? DataRoot::path() : env.dataFolder;

    // The settings and the starting values, in the order of the fields.
    readiness_ = new ReadinessState(this);
    settings_ = new SettingsState(SettingsState::read(), addresses_.hubspotPortal, this);
    readiness_->setHubSpotToken(Keychain::get(Keychain::hubSpotToken).value_or(QString()));
    build_ = new BuildState(this);
    filing_ = new FilingState(this);
    floor_ = new FloorState(this);
    boards_ = new BoardsState(this);
    pay_ = new PayState(this);

    // The core.
    dealCache_ = std::make_unique<DealCache>(support_);
    speech_ = env.makeSpeech();
    model_ = env.makeModel();
    vasWatch_ = std::make_unique<VASWatch>(support_, env.now);
    const auto utcNow = [now = env.now] { return now().toUTC(); };
    const QString recordings = QDir(support_).filePath(QStringLiteral("Recordings"));
    recorder_
        = new SessionRecorder(recordings, openingSeconds, env.makeInput ? env.makeInput() : nullptr, utcNow, this);
    bench_ = new CustomerBench(*recorder_, utcNow, this);
    desk_ = new DeskState(recorder_, bench_, this);
    queueStore_ = std::make_shared<SessionQueue>(support_);
    // Another queue holds the folder: nothing recorded here could be queued, and the desk says so.
    if (const std::optional<QString>& refusal = queueStore_->refusal()) {
        desk_->setState(AppState::failed(*refusal));
    } else {
        deskRecord_ = std::make_unique<DeskRecord>(QDir(support_).filePath(QStringLiteral("desk.json")));
        // The rep is told while the desk is not safe from a kill. (The desk goes before the record.)
        const auto told = [desk = QPointer<DeskState>(desk_), record = deskRecord_.get()] {
            if (desk)
                desk->setRecordProblem(record->isSaved() ? std::nullopt : std::optional(DeskRecord::notSaved));
        };
        deskRecord_->setOnSavedChanged(told);
        told();
        bench_->setRecord(deskRecord_.get());
    }
    typedKeeper_ = new QTimer(this);
    typedKeeper_->setObjectName(QStringLiteral("keepWhatIsTyped"));
    typedKeeper_->setSingleShot(true);
    typedKeeper_->setInterval(std::chrono::seconds(1));
    connect(typedKeeper_, &QTimer::timeout, this, [this] { keepTypedWithout({}, DeskRecord::Write::soon); });
    const Speech processorSpeech = env.makeSpeech();
    SessionProcessor made = processor(processorSpeech.transcriber, env.makeModel());
    const SessionWorker::TokenProvider token = [crm = QPointer<CRM>(env.crm)] { return workerToken(crm); };
    const SessionWorker::ReadyNotice engineReady = [runtime = QPointer<LocalRuntime>(env.runtime)](
                                                       QObject* context, std::function<void()> wake) {
        if (runtime)
            QObject::connect(runtime, &LocalRuntime::stageChanged, context, [wake](const LocalRuntime::Stage& stage) {
                if (stage.isReady())
                    wake();
            });
    };
    worker_ = new SessionWorker(queueStore_, std::move(made), QDir(support_).filePath(QStringLiteral("Processed")),
        recordings, warden(), token, engineReady, this);
    worker_->setClientMaker(
        [base = addresses_.hubspotApi](const QString& token) { return HubSpotClient(token, base); });
    tasks_ = new SessionTasks(this);

    connect(settings_, &SettingsState::pastedKeyWritten, this, &SessionViewModel::pastedKeyWritten);
    connect(readiness_, &ReadinessState::checksChanged, this, &SessionViewModel::refreshSetupProblem);
    connect(readiness_, &ReadinessState::isCheckingReadinessChanged, this, &SessionViewModel::refreshSetupProblem);
    connect(settings_, &SettingsState::ownerIDChanged, this, &SessionViewModel::refreshSetupProblem);
    connect(settings_, &SettingsState::ownerIDChanged, this, &SessionViewModel::ownerChanged);
    refreshSetupProblem();
    subscribe();
}

SessionViewModel::~SessionViewModel()
{
    // The worker first, so that no report arrives while the rest goes; the desk's view of the
    // bench before the bench, and the bench before the recorder it records with.
    delete worker_;
    delete desk_;
    delete bench_;
    delete recorder_;
}

void SessionViewModel::subscribe()
{
    // The signed-in seat: its current state at once, then every change.
    connect(environment_.seat, &SeatSession::stateChanged, this, &SessionViewModel::seatChanged);
    seatChanged(environment_.seat->state());

    // The local engine's stage, likewise.
    connect(environment_.runtime, &LocalRuntime::stageChanged, this, &SessionViewModel::engineStageChanged);
    engineStageChanged(environment_.runtime->stage());

    later([this] { startWorking(); });

    // Whom the build is being made for: the customer in hand at each change the rep makes.
    const auto buildChanged = [this] {
        if (const QUuid hand = inHand(); !hand.isNull())
            buildFor_ = hand;
    };
    // What the rep types for the customers at the desk goes on the desk's record a moment after
    // the first change not yet kept (not at every key, nor only once the rep stops typing), and at
    // once when the customers change.
    const auto keepSoon = [this] {
        if (!typedKeeper_->isActive())
            typedKeeper_->start();
    };
    for (void (BuildState::*changed)() : { &BuildState::salesPromiseChanged, &BuildState::worksheetChanged,
             &BuildState::chosenBundleChanged, &BuildState::chosenOptionsChanged, &BuildState::warrantyChanged,
             &BuildState::servicingChanged, &BuildState::platesChanged }) {
        connect(build_, changed, this, buildChanged);
        connect(build_, changed, this, keepSoon);
    }
    connect(build_, &BuildState::builderDealChanged, this, keepSoon);
    // Once the current event is done: a customer finished takes the build with them first.
    const auto customersChanged = [this] {
        if (!std::exchange(keepingTyped_, true))
            later([this] {
                keepingTyped_ = false;
                keepWhatIsTyped();
            });
    };
    connect(bench_, &CustomerBench::customersChanged, this, customersChanged);
    connect(bench_, &CustomerBench::currentIDChanged, this, customersChanged);
    connect(bench_, &CustomerBench::pausedIDChanged, this, customersChanged);

    // The recorder: each announcement may bring a new opening clip.
    const auto recorderChanged = [this] { later([this] { checkInFromOpeningIfNeeded(); }); };
    connect(recorder_, &SessionRecorder::isRecordingChanged, this, recorderChanged);
    connect(recorder_, &SessionRecorder::elapsedChanged, this, recorderChanged);
    connect(recorder_, &SessionRecorder::levelChanged, this, recorderChanged);
    connect(recorder_, &SessionRecorder::openingClipURLChanged, this, recorderChanged);
    connect(recorder_, &SessionRecorder::problemChanged, this, recorderChanged);
    connect(recorder_, &SessionRecorder::inputStopped, this, &SessionViewModel::inputStopped);
}

QCoro::Task<> SessionViewModel::stopWork()
{
    if (speech_.transcriber)
        speech_.transcriber->stop();
    if (model_)
        model_->stop();
    co_await worker_->stop();
}

bool SessionViewModel::abandonWork()
{
    return worker_->abandon();
}

void SessionViewModel::later(std::function<void()> work)
{
    QTimer::singleShot(0, this, std::move(work));
}

QCoro::Task<> SessionViewModel::startWorking()
{
    connect(worker_, &SessionWorker::filed, this, [this](const QueuedSession& visit, const FiledSession& filed) {
        later([this, visit, filed] { reportFiled(visit, filed); });
    });
    connect(worker_, &SessionWorker::needsDeal, this,
        [this](const QueuedSession& visit, const ProcessedSession& processed,
            const std::vector<HubSpotDeal>& candidates, const QString& reason) {
            later([this, visit, processed, candidates, reason] {
                reportNeedsDeal(visit, processed, candidates, reason);
            });
        });
    connect(worker_, &SessionWorker::progress, this,
        [this](const QueueStatus& status) { later([this, status] { reportProgress(status); }); });
    const QPointer<SessionViewModel> self(this);
    co_await recoverDesk();
    if (!self)
        co_return;
    // The first drain files whatever the queue kept from the last run.
    worker_->wake();
    Q_EMIT working();
}

QCoro::Task<std::optional<QString>> SessionViewModel::workerToken(QPointer<CRM> crm)
{
    const QString seatKey = Keychain::get(Keychain::seatKey).value_or(QString());
    if (crm && !seatKey.isEmpty()) {
        const std::optional<QString> borrowed = co_await crm->token(seatKey);
        if (borrowed)
            co_return borrowed;
    }
    co_return Keychain::get(Keychain::hubSpotToken);
}

HubSpotClient SessionViewModel::client() const
{
    return HubSpotClient(readiness_->hubSpotToken(), addresses_.hubspotApi);
}

void SessionViewModel::engineStageChanged(const LocalRuntime::Stage& stage)
{
    refreshSetupProblem();
    // Only a stage that newly settles (failed or ready) checks again: ready after failed does not.
    const bool settled = stage.isSettled();
    const bool first = !engineSeen_;
    engineSeen_ = true;
    if (!first && settled == settled_)
        return;
    settled_ = settled;
    if (settled)
        later([this] { checkReadiness(); });
}

void SessionViewModel::refreshSetupProblem()
{
    std::optional<QString> problem;
    const LocalRuntime::Stage stage = environment_.runtime->stage();
    const auto hubSpotDown
        = [](const ReadinessCheck& check) { return check.name == ReadinessCheck::hubSpot && !check.isReady; };
    const std::vector<ReadinessCheck>& checks = readiness_->checks();
    if (readiness_->isCheckingReadiness())
        problem = std::nullopt;
    else if (stage.kind() == LocalRuntime::Stage::Kind::failed)
        problem = QStringLiteral("Note writing isn't running: ") + stage.detail().value_or(QString());
    else if (std::any_of(checks.begin(), checks.end(), hubSpotDown))
        problem = QStringLiteral("HubSpot isn't connected. Ask your manager to connect it in Settings.");
    else if (settings_->ownerID().isEmpty())
        problem = QStringLiteral("Add your HubSpot user ID in Settings, or check-ins won't carry your name.");
    else if (!readiness_->allReady())
        problem = QStringLiteral("Something needs setting up — check Settings.");
    readiness_->setSetupProblem(problem);
}

} // namespace kestrove
