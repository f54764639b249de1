#pragma once

// The application's one controller. It builds the processing core when it is made, holds every
// piece of state the screens show, and runs the operations the screens call. It lives on the main
// thread for the whole run; every screen is handed the same instance as the QML property
// `session` (type SessionViewModel).
//
// State, in groups, each an object the controller owns: C++ reads a field through its getter, as
// `desk()->state()`, writes it through its setter and hears it change through one signal per
// field. QML reads none of it: each screen reads its own model (a ScreenModel), which reads the
// groups in C++ and hands its screen what it shows.
//   desk       the recording desk: state, typed references, check-in, the deal in hand, recorder
//              and bench
//   build      the deal build: promise, worksheet, chosen products and cover, plan, terms, the
//              loaded and compared cars, and the commitments sheets
//   filing     filing results: queue counts, unplaced visits, confirm and result cards
//   floor      the working day: follow-ups, the floor, the rep's site, one day's bookings
//   boards     manager and national boards: the value-added board, the national board, the diary
//   pay        pay and score: the statement, the score and its drill-down, value-added losses
//   readiness  CRM token and readiness: the checks and their summary, the sales people
//   settings   kept across runs: who is selling, the pasted key and the look of the window
// The core objects (recorder, bench, queue, worker, deal cache, value-added watch, the desk's
// transcriber and language model) are the controller's own and go with it.
//
// Values in QML. The controller's own value types that screens read (PendingConfirmation,
// RecentlyFiled; controller_values.h) are gadgets. The core's records reach QML through
// read-only gadget wrappers named for what they hold, one per record type a screen reads or hands
// back (DealRecord, LossRecord, …; records.h), each holding a copy of its record: a list is a
// QVariantList of wrappers, an optional value a QVariant that is undefined when absent. An
// operation that QML calls with a record takes the wrapper's QVariant back and unwraps it with
// recordOf<Wrapper>().
//
// Operations, the one way from a screen to the controller. Synchronous ones are members here,
// Q_INVOKABLE when a screen calls them. Asynchronous ones are coroutines (QCoro::Task) under the
// names the screens know; QML starts those a screen starts through `session.tasks`, which has a
// Q_INVOKABLE of the same name for each and returns a QCoro::QmlTask: QML may ignore it, or call
// .then(function (result) {…}) to act when it ends. The builder's cards change one part of the
// build (one amount of the worksheet, one chosen product) through the Q_INVOKABLE edits of
// `session.build`, since QML cannot change a C++ value in place. Only `build` and `tasks` are
// properties.
//
// Loops and waits (the CRM token refresh and every later one) wait through the environment's
// sleep with the controller as the lifetime: a wait ends early when the controller goes, and every
// coroutine checks a QPointer to the controller after each co_await, so nothing outlives it or
// touches it once it is gone.

#include "boards_state.h"
#include "build_state.h"
#include "controller_values.h"
#include "desk_state.h"
#include "filing_state.h"
#include "floor_state.h"
#include "pay_state.h"
#include "readiness_state.h"
#include "records.h"
#include "settings_state.h"

#include "accounts/seat_session.h"
#include "audio/audio_input.h"
#include "audio/desk_record.h"
#include "audio/transcriber.h"
#include "intelligence/language_model.h"
#include "intelligence/local_runtime.h"
#include "support/service_addresses.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

class QTimer;

namespace kestrove {

class CRM;
class CustomerBench;
class DealCache;
class HubSpotClient;
class SessionQueue;
class SessionRecorder;
class SessionTasks;
class SessionWorker;
class Team;
class VASWatch;
struct FiledSession;
struct ProcessedSession;
struct QueueStatus;
struct QueuedSession;
struct SessionProcessor;
struct StorageWarden;

class SessionViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application makes the one controller")
    Q_PROPERTY(kestrove::BuildState* build READ build CONSTANT)
    Q_PROPERTY(kestrove::SessionTasks* tasks READ tasks CONSTANT)

public:
    using Clock = std::function<QDateTime()>;
    // Waits `duration`, on a clock that keeps counting while the computer sleeps, or less: it
    // returns as soon as `lifetime` is destroyed.
    using Sleep = std::function<QCoro::Task<>(std::chrono::milliseconds duration, QObject* lifetime)>;

    // A transcriber and how to load its speech model ahead of the first transcription (throws the
    // reason when the model cannot be prepared).
    struct Speech {
        std::shared_ptr<Transcriber> transcriber;
        std::function<QCoro::Task<>()> prepare;
    };

    // What a test, or the application's test stage, points elsewhere. Every member left empty
    // takes the application's own: the data root, the shared seat session, team, local engine and
    // CRM token broker, ServiceAddresses::current(), the wall clock, a sleep on the boot-time
    // clock, the speech model "small.en", the local engine's chat client and the microphone.
    // The keychain and the user defaults are those of the process (Keychain::open and QSettings).
    struct Environment {
        QString dataFolder;
        SeatSession* seat = nullptr;
        Team* team = nullptr;
        LocalRuntime* runtime = nullptr;
        CRM* crm = nullptr;
        std::optional<ServiceAddresses> addresses;
        Clock now;
        Sleep sleep;
        std::function<Speech()> makeSpeech; // called twice: the desk's, then the processor's
        std::function<std::shared_ptr<const LanguageModel>()> makeModel; // likewise
        std::function<std::unique_ptr<AudioInput>()> makeInput; // the recorder's input
        // Lays a customer's stints end to end into the target (RecordingJoiner::join).
        std::function<QCoro::Task<QString>(QStringList stints, QString target)> join;
    };

    // What the application builds its speech, its processor and its worker's warden with; a
    // test's Environment replaces only the speech and the model.
    static Speech whisper(); // the speech model "small.en" on this computer
    static SessionProcessor processor(std::shared_ptr<Transcriber> transcriber,
        std::shared_ptr<const LanguageModel> model);
    static StorageWarden warden();

    static constexpr std::chrono::seconds tokenRefresh { 600 }; // after a refresh that left a token
    static constexpr std::chrono::seconds tokenRetry { 60 }; // after one that left none

    // The application passes a default Environment.
    explicit SessionViewModel(Environment environment, QObject* parent = nullptr);
    ~SessionViewModel() override;

    DeskState* desk() const { return desk_; }
    BuildState* build() const { return build_; }
    FilingState* filing() const { return filing_; }
    FloorState* floor() const { return floor_; }
    BoardsState* boards() const { return boards_; }
    PayState* pay() const { return pay_; }
    ReadinessState* readiness() const { return readiness_; }
    SettingsState* settings() const { return settings_; }
    SessionTasks* tasks() const { return tasks_; }

    // The core objects.
    SessionRecorder& recorder() const { return *recorder_; }
    CustomerBench& bench() const { return *bench_; }
    SessionQueue& queueStore() const { return *queueStore_; }
    SessionWorker& worker() const { return *worker_; }
    DealCache& dealCache() const { return *dealCache_; }
    VASWatch& vasWatch() const { return *vasWatch_; }
    const QString& support() const { return support_; } // the data folder
    const Environment& environment() const { return environment_; }

    // The worker's CRM token: borrowed through `crm` for the signed-in seat, else the pasted key,
    // else none; the keychain is read afresh at every call. Holds nothing of the controller.
    static QCoro::Task<std::optional<QString>> workerToken(QPointer<CRM> crm);

    // A CRM client over `hubSpotToken` (empty when not connected) and the CRM's address.
    HubSpotClient client() const;
    QDateTime now() const { return environment_.now(); }

    // MARK: Settings and who is selling

    // The rep picks who they are from the CRM's sales people.
    void choose(const SalesPerson& person);
    // The rep types their CRM owner id by hand (no sales people to pick from): they are selling
    // from now on, as after choose(), under the name typed beside it.
    void chooseOwnerID(const QString& id);
    // The CRM account id for web links.
    QString portalID() const { return settings_->portalID(); }
    // A rep is chosen and the CRM can be asked: the rep's figures and lists are there to be read.
    bool repReadable() const;

    // MARK: CRM token, readiness and sales people

    // Takes a token now (borrowed for the signed-in seat, else the pasted key): true when one is
    // held afterwards.
    QCoro::Task<bool> refreshCRM();
    // Refreshes the token at once, then every 600 s while one is held and every 60 s while none
    // is. Runs until the controller goes; a second call while it runs returns at once.
    QCoro::Task<> keepCRMFresh();
    // Rebuilds the readiness rows.
    QCoro::Task<> checkReadiness();
    // Reads the CRM's sales people.
    QCoro::Task<> loadTeam();

    // MARK: Recording desk and live check-in

    // The record button: ends the paused visit; else, when nothing records, starts a customer on
    // the typed entry; else ends the current customer's visit.
    Q_INVOKABLE void toggleRecording();
    // The pause button: parks the current customer as paused, or resumes the paused one.
    Q_INVOKABLE void togglePause();
    // Starts a customer (the one being recorded is parked) and checks it in on its reference; an
    // empty reference is none. True when the customer really started; the desk says why not.
    Q_INVOKABLE bool addCustomer(const QString& reference, bool isWalkUp);
    // Records for another customer on the bench.
    Q_INVOKABLE void switchTo(const QUuid& id);
    // The customer has left: its stints are joined and queued as one visit, and the visit's
    // commitments sheet opens (after any still open).
    Q_INVOKABLE void finish(const QUuid& id);
    // Closes the desk for good (it takes no new customer from then on) and finishes every customer
    // at it as finish() does, without commitments sheets and without waking the worker; ends once
    // every visit finished so far is in the queue. The build goes only with the customer it was
    // made for; every other is queued with none. The quit sequence runs it.
    QCoro::Task<> finishAll();
    // Puts what the rep typed for the customers at the desk (the promise, the agreed lines, a built
    // car: what finishAll() would queue with each now) in the desk's record on the disk at once, so
    // that a run that ends without finishing them queues their visits with it at the next start.
    // The desk does it at every change of customer, and the quit sequence as it begins. While the
    // rep types, the timer "keepWhatIsTyped" does it a second after the first change not yet kept,
    // however long the typing goes on, its write to the disk made off the window's thread.
    void keepWhatIsTyped();
    // The live reference field was submitted: it goes on the current customer, who is checked in
    // on it.
    QCoro::Task<> attachTypedReference();
    // The opening-clip check-in, run on the recorder's every change.
    QCoro::Task<> checkInFromOpeningIfNeeded();

    // The desk's texts of our own.
    static inline const QString microphoneStopped = QStringLiteral("The microphone stopped. What was recorded is kept.");
    static inline const QString partlyJoined = QStringLiteral(
        "Only the first part of this visit could be joined; the other parts are kept in the Recordings folder.");

    // MARK: The deal build and commitments

    // Looks a car up by what the rep typed: into builderDeal, or with `comparing` onto compared.
    // Of overlapping loads into builderDeal only the newest publishes; each car added to compared
    // is applied when its answer arrives. Gives whether a car was found and taken.
    QCoro::Task<bool> loadBuilderDeal(QString reference, bool comparing);
    // The lines made from the chosen bundle, cover, plates and single products.
    std::vector<QuoteLine> builtExtras() const;
    // The worksheet lines that carry an amount, then builtExtras().
    std::vector<QuoteLine> commitments() const;
    // The car built for the customer, when one is loaded and it is not the customer's own deal.
    std::optional<QString> builtVehicleName() const;
    // Empties the build for the next customer; the loaded car, the comparison, the terms and the
    // plan stay.
    void clearTheBuild();
    // Writes the commitments sheet showing `id` to its queued visit and brings the next sheet; does
    // nothing when that sheet is not the one showing (it was confirmed already).
    void confirmCommitments(const QUuid& id);
    // Writes every sheet still showing or waiting to its visit as its dismissal would, oldest
    // first; a visit queued after this opens no sheet (it keeps the promise and lines it was
    // queued with). The quit sequence runs it before the windows go and the desk is finished.
    void confirmEverySheet();
    // Stops the processing for good, as the application quits: the desk's speech and language
    // model, and the worker (SessionWorker::stop()). Ends once the worker has no drain running.
    QCoro::Task<> stopWork();
    // The process is about to end at the quit's deadline: the worker's drain, when it still runs,
    // gives its visit back and writes nothing more (SessionWorker::abandon()). True when it ran.
    bool abandonWork();

    // MARK: Filing results

    // The worker's three reports, each run in a main-thread task of its own.
    void reportFiled(const QueuedSession& visit, const FiledSession& filed);
    void reportNeedsDeal(const QueuedSession& visit, const ProcessedSession& processed,
        const std::vector<HubSpotDeal>& candidates, const QString& reason);
    void reportProgress(const QueueStatus& status);

    // The rep picked a candidate on a confirm card: the card goes at once and the worker files the
    // visit on that deal.
    void confirm(const HubSpotDeal& deal, const PendingConfirmation& pending);
    Q_INVOKABLE void confirm(const QVariant& deal, const QVariant& pending); // a DealRecord, a PendingConfirmation
    // A reference typed on a confirm card: filed on its deal when it names exactly one, else the
    // card says why not.
    QCoro::Task<> fileTyped(QString text, PendingConfirmation pending);
    // The failure card's dismissal: the desk back to idle.
    Q_INVOKABLE void reset();
    // Removes one result card from recentlyFiled.
    void removeRecentlyFiled(const QUuid& id);
    // The visits that need a person, newest recording first.
    QCoro::Task<> loadUnplaced();
    // Files an unplaced visit on the deal a typed reference names; unplacedProblem says why not.
    QCoro::Task<> place(QString text, QueuedSession visit);
    // Throws an unplaced visit away (its recording stays on disk).
    QCoro::Task<> discardUnplaced(QueuedSession visit);

    // What a typed reference that names no single deal, or a CRM that could not be asked, shows.
    static QString noMatch(const QString& reference);
    static QString unreachable(const std::exception& error);
    static inline const QString notConnected = QStringLiteral("Not connected to HubSpot");

    // MARK: Floor, day and follow-ups

    static constexpr std::chrono::seconds followUpsKept { 600 }; // not read again within, unless forced
    static constexpr std::chrono::seconds peekKept { 15 };
    static constexpr std::chrono::seconds floorWatchInterval { 30 };

    // The rep's contacts of the last seven days still to chase.
    QCoro::Task<> loadFollowUps(bool force);
    // The floor list, unless it was asked for in the last 15 s.
    QCoro::Task<> peekAtFloor();
    // The rep's site: the one chosen on this computer, else the CRM's, else the commonest state
    // of the month's sales.
    QCoro::Task<> loadSite();
    // The rep's bookings of the calendar day of `day`; the same day is read once unless forced.
    QCoro::Task<> loadDay(QDateTime day, bool force);
    // Reads the floor list now and every 30 s until stopWatchingTheFloor() or the controller goes.
    // A call while the watch runs returns at once.
    QCoro::Task<> watchTheFloor();
    void stopWatchingTheFloor();
    // Reads the floor list once, unless it already lists someone.
    QCoro::Task<> warmTheFloor();
    // The customers waiting on the floor and the workspace's greetings.
    QCoro::Task<> loadWaiting();
    // The site the rep chose, kept on this computer per CRM owner.
    std::optional<QString> chosenSite() const;
    void setChosenSite(const std::optional<QString>& site);
    Q_INVOKABLE void setChosenSiteValue(const QVariant& site); // undefined or "" for none
    // A booked test drive that did not happen, or is being rebooked; today's bookings are read again.
    void markNoShow(const HubSpotDeal& deal, bool rebooking);
    Q_INVOKABLE void markNoShow(const QVariant& deal, bool rebooking); // a DealRecord
    // A waiting customer's test drive is done; the floor is read again.
    void markDone(const QString& dealID);
    // The rep starts recording a waiting customer; once the customer really started, the
    // workspace hears that this rep greeted them and the floor is read again. Nothing while the
    // bench records.
    void record(const WaitingCustomer& waiting);

    // MARK: Manager and national boards

    static constexpr std::chrono::seconds executiveKept { 120 }; // from the start of the last read
    static constexpr std::chrono::seconds syncOverlap { 60 };

    // The national board of the current month: drawn from the cached list at once, then from
    // what changed since. Not read again within 120 s of the last read's start, nor while one runs.
    QCoro::Task<> loadExecutive();
    // The value-added board of one state (none: every state) from `since` (none: the start of
    // today) to `until` (none: no end), with its checked-in and booked counts. Only the latest
    // request publishes.
    QCoro::Task<> loadVASBoard(std::optional<QString> state, std::optional<QDateTime> since,
        std::optional<QDateTime> until);
    // The test drives booked on the calendar day of `day` at the state's showroom (none: every
    // state). Only the latest request publishes.
    QCoro::Task<> loadFloorDay(std::optional<QString> state, QDateTime day);
    // The sales person's name for a CRM owner id, else "Rep " and the id.
    QString name(const QString& ownerID) const;

    // MARK: Pay, scoreboard and value-added losses

    static constexpr std::chrono::seconds payKept { 120 }; // per rep, unless forced
    static constexpr std::chrono::seconds vasWatchInterval { 1800 };

    // The rep's pay statement of the current month.
    QCoro::Task<> loadPay(bool force);
    // What losing `loss` cost the rep, as money text.
    QString cost(const VASWatch::Loss& loss) const;
    // The rep's five live figures.
    QCoro::Task<> refreshScore();
    // The deals behind one figure: at once a loading drill-down, then its deals. Only the figure
    // asked for last is published.
    void openDrilldown(const RepFigure& figure);
    // The figure by the name of its score field: "soldToday", "soldThisMonth",
    // "deliveredThisMonth", "checkedInToday" or "cancelledThisMonth".
    void openDrilldown(const QString& figure);
    // The drill-down sheet was closed.
    void closeDrilldown();
    // One pass of the value-added watch over the rep's month.
    QCoro::Task<> watchVAS();
    // A watch pass now and every 1800 s until the controller goes; a second call returns at once.
    QCoro::Task<> keepWatchingVAS();
    // The rep has seen the loss: it goes and is not raised again.
    void dismiss(const VASWatch::Loss& loss);
    Q_INVOKABLE void dismiss(const QVariant& loss); // a LossRecord

Q_SIGNALS:
    // The worker has been told of the controller and woken for the first time, once the visits a
    // run that ended without its quit sequence left at the desk are in the queue.
    void working();
    // A finished customer's visit has gone to the queue (or could not).
    void visitQueued();
    // Every finished visit is in the queue: emitted once each time the last one gets there.
    void queueingDone();

private:
    void subscribe();

    // A read of the CRM under way: it may publish while the controller lives and nothing read
    // before was forgotten since it began (the seat whose token it was read with signed out).
    // Taken when the read starts and checked after each of its waits.
    class Reading {
    public:
        explicit Reading(SessionViewModel* session) : session_(session), turn_(session->forgotten_) { }
        explicit operator bool() const { return session_ && session_->forgotten_ == turn_; }

    private:
        QPointer<SessionViewModel> session_;
        int turn_;
    };
    Reading reading() { return Reading(this); }

    // The desk: the finishing of one customer, with what it leaves in the queue and on the sheet.
    struct FinishedVisit;
    enum class Leaving {
        withSheet, // takes the build, opens its sheet and wakes the worker
        withBuild, // takes the build, no sheet
        withNothing, // no promise, no lines, and only a car loaded for this very customer
    };
    bool finishCustomer(const QUuid& id, Leaving leaving);
    // What the customer's visit would leave if they left now as `leaving` says.
    FinishedVisit finishedVisit(const ActiveCustomer& customer, Leaving leaving) const;
    // The customer the build goes with when the desk closes: the one it was last changed for, else
    // the one in hand.
    QUuid builtFor() const;
    // As keepWhatIsTyped(), but with `leaving` about to leave with the build: the others keep
    // none of it. Written to the disk as `write` says.
    void keepTypedWithout(const QUuid& leaving, DeskRecord::Write write = DeskRecord::Write::now);
    // The visit the desk's record keeps for the customer, as finished or as typed; none when none.
    std::optional<QueuedSession> keptVisit(const QUuid& customerID) const;
    // The customer being served: the one recorded, else the paused one; null when none.
    QUuid inHand() const;
    // The deal of the customer with that id at the desk; none when it has none or is not there.
    std::optional<HubSpotDeal> dealOf(const QUuid& id) const;
    // The queue entry of a customer's visit without the recording and the build: who, when, on what.
    QueuedSession visitEntry(const ActiveCustomer& customer) const;
    // Where the stints of a customer recorded in several are joined.
    QString joinedRecording(const QUuid& customerID) const;
    QCoro::Task<> queueVisit(FinishedVisit visit);
    // Queues the visits of the customers a run that ended without its quit sequence left at the
    // desk, as that sequence would have (with what the desk's record kept for them, no sheet).
    QCoro::Task<> recoverDesk();
    QCoro::Task<> checkIn(QUuid customerID);
    // The customer's opening clips are wanted no more (its deal is known, or it left the desk):
    // their transcriptions under way stop.
    void stopListening(const QUuid& customerID);
    // The input stopped delivering mid-stint: the stint ends with what it holds.
    void inputStopped();
    QCoro::Task<> startWorking();
    // Runs `work` in a main-thread task of its own once the current event is done, unless the
    // controller is gone by then.
    void later(std::function<void()> work);

    // The signed-in holder and who is selling.
    void seatChanged(const SeatSession::State& state);
    void take(const SeatSession::Holder& holder);
    // The new owner's score, site and pay.
    QCoro::Task<> ownerTaken();
    QCoro::Task<> takeTask(SeatSession::Holder holder);
    QCoro::Task<> settleOwner(SeatSession::Holder holder);
    void pastedKeyWritten(const QString& before);
    // The seat signed out: a borrowed token goes, with what was read with it.
    void signedOut();
    void forgetCRMData();

    void adopt(const QString& token, bool borrowed);
    void engineStageChanged(const LocalRuntime::Stage& stage);
    QCoro::Task<> prepareSpeech();
    // The "Transcription" row as the last preparation of the speech model left it.
    ReadinessCheck transcriptionRow() const;
    void refreshSetupProblem();
    // A board's sold-deal list in the deal cache under `key`, brought up to date: `preview` is
    // shown the cached list at once when it has deals; then only what changed since the last read
    // is fetched (all of it the first time), deals that left the window are removed, and the list
    // is given. None when the CRM could not be read; the cache is then untouched.
    struct SoldWindow {
        QString key;
        QDateTime since;
        std::optional<QDateTime> until;
        std::optional<QString> state;
        int limit = 0;
        bool lean = false;
    };
    QCoro::Task<std::optional<std::vector<HubSpotDeal>>> refreshSold(
        SoldWindow window, std::function<void(const std::vector<HubSpotDeal>&)> preview);
    // Drops the cached lists of board windows that can no longer be asked for.
    void dropEndedWindows();
    // Another rep is selling: every figure and list of the last rep goes at once.
    void ownerChanged();
    // Reads the chosen rep's site, figures and value-added losses, each a task of its own.
    void readChosenRep();
    // The start of the calendar day after the one that starts at `start` (a day is not always
    // 24 hours); `start` itself when there is none.
    static QDateTime dayAfter(const QDateTime& start);
    // The state code of most of the month's sales on the pay statement; none without one.
    std::optional<QString> commonestSite() const;

    Environment environment_;
    QString support_;
    ServiceAddresses addresses_;

    DeskState* desk_ = nullptr;
    BuildState* build_ = nullptr;
    FilingState* filing_ = nullptr;
    FloorState* floor_ = nullptr;
    BoardsState* boards_ = nullptr;
    PayState* pay_ = nullptr;
    ReadinessState* readiness_ = nullptr;
    SettingsState* settings_ = nullptr;
    SessionTasks* tasks_ = nullptr;

    std::unique_ptr<DealCache> dealCache_;
    Speech speech_; // the desk's
    std::shared_ptr<const LanguageModel> model_; // the desk's
    std::unique_ptr<VASWatch> vasWatch_;
    SessionRecorder* recorder_ = nullptr;
    CustomerBench* bench_ = nullptr;
    std::shared_ptr<SessionQueue> queueStore_;
    // Who is at the desk, beside the queue; none when the queue was refused.
    std::unique_ptr<DeskRecord> deskRecord_;
    SessionWorker* worker_ = nullptr;

    std::optional<SeatSession::Holder> lastHolder_; // the last holder taken
    bool signedIn_ = false;
    bool engineSeen_ = false;
    bool settled_ = false; // the engine's last stage was failed or ready
    bool tokenBorrowed_ = false; // hubSpotToken was borrowed for the seat, not pasted
    int seatTurn_ = 0; // counts sign-outs, so a borrow that ends after one is dropped
    int forgotten_ = 0; // counts the times what was read from the CRM was forgotten
    bool keepingFresh_ = false;
    std::optional<QString> speechProblem_; // why the speech model could not be prepared
    int queueing_ = 0; // finished visits on their way to the queue
    // The opening clips being transcribed, each with the customer it is of and its stop.
    struct Listening {
        QUuid customer;
        std::stop_source stop;
    };
    std::vector<Listening> listening_;
    bool closed_ = false; // the desk takes no new customer (quitting)
    bool sheetsClosed_ = false; // the quit took every sheet: none opens after
    QUuid buildFor_; // the customer in hand when the build was last changed; null when none was
    QTimer* typedKeeper_ = nullptr; // keeps what is typed a moment after the first change not yet kept
    bool keepingTyped_ = false; // keepWhatIsTyped() is due once the current event is done
    int builderLoads_ = 0; // counts loads into builderDeal, so that only the newest publishes
    int builderLookUpsRunning_ = 0; // every builder look-up under way: the builder loads until none is
    int typedLookUps_ = 0; // numbers the look-ups of references typed for a visit
    QHash<QUuid, int> placings_; // each unplaced visit's latest look-up, until it answers or the visit is placed
};

} // namespace kestrove
