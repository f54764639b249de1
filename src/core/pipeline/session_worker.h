#pragma once

#include "deal/hubspot_deal.h"
#include "hubspot/hubspot_client.h"
#include "pipeline/processed_session.h"
#include "pipeline/queue_status.h"
#include "pipeline/queued_session.h"
#include "pipeline/session_processor.h"
#include "pipeline/session_queue.h"
#include "pipeline/storage_warden.h"

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kestrove {

// Drains the visit queue one visit at a time: has each claimed visit processed, settles its CRM
// deal and files it, and reports on the main thread. Lives on the main thread; the blocking parts
// of the work run on the background pool. At most one drain runs at a time, and a wake that comes while
// one runs is never lost. A visit whose commitments are awaited (SessionQueue::awaitCommitments) is
// processed, then waits, passed over, until they are committed and the worker is woken.
class SessionWorker : public QObject {
    Q_OBJECT
public:
    // The CRM access token, or none when the CRM is not connected.
    using TokenProvider = std::function<QCoro::Task<std::optional<QString>>()>;
    // Links `wake` to the news that the writing engine is ready, with `context` as the receiver, so
    // that the link ends with the worker.
    using ReadyNotice = std::function<void(QObject* context, std::function<void()> wake)>;
    // A CRM client for a token.
    using ClientMaker = std::function<HubSpotClient(const QString& token)>;

    // The time, and a call made after a wait on the main thread unless `context` has gone by then.
    struct Clock {
        std::function<QDateTime()> now;
        std::function<void(std::chrono::milliseconds wait, QObject* context, std::function<void()> then)> after;
    };
    static Clock systemClock();

    static constexpr int maximumAttempts = 3;
    // Visits waiting on the CRM are tried again by themselves after these pauses, doubling from the
    // first to the longest while the CRM keeps them waiting.
    static constexpr std::chrono::milliseconds firstPause = std::chrono::minutes(1);
    static constexpr std::chrono::milliseconds longestPause = std::chrono::minutes(15);
    static constexpr double filedKeptFor = 604800; // seconds a filed visit stays in the queue

    SessionWorker(std::shared_ptr<SessionQueue> queue, SessionProcessor processor, QString workingDirectory,
        QString recordingsDirectory, StorageWarden warden, TokenProvider token, ReadyNotice engineReady = {},
        QObject* parent = nullptr);
    ~SessionWorker() override;

    // Where a filed visit's archive folders go: Documents/"Kestrove Sessions" unless changed; none
    // (empty) when the system names no Documents folder.
    void setArchiveRoot(const QString& folder);
    // The CRM client of each attempt; by default one on the CRM's own address.
    void setClientMaker(ClientMaker maker);
    // The clock of the pauses before visits waiting on the CRM are tried again; by default the
    // system's.
    void setClock(Clock clock);

    // The queue's counts, and why the visits held back to wait are waiting.
    QueueStatus status() const;
    // Starts a drain, or makes the running one look again before it ends; nothing once stopped.
    void wake();
    // Ends the worker's work for good, as the application quits: no visit is claimed from now on,
    // the processing under way is stopped, and the visit being worked on goes back to waiting as it
    // stood, its attempt given back, to be worked on at the next start. A filing step already sent
    // to the CRM is let finish and recorded first; a visit whose note is on the deal is filed, and
    // its deal's properties are written or left owed to a later drain. Done when no drain runs.
    QCoro::Task<> stop();
    // The quit's deadline has come with a drain still under way, and the process is about to end
    // holding the data folder: the worker stops, the visit in hand goes back to waiting as it stood
    // (its attempt given back), and whatever the drain still has under way (work on the thread
    // pool, a CRM answer awaited) writes nothing to the queue from now on. False, and nothing
    // done, when no drain runs.
    bool abandon();
    // A drain runs, or a filed visit's card is still being made beside it.
    bool isDraining() const;
    // The card of a filed visit reported by `filed` has been handed on to the rep's screen: it is
    // recorded shown, and no later start shows it again. Until then a restart shows it.
    void cardShown(const QUuid& id);

    // Places a visit on a deal (only its id is used) and drains. The rep's actions on a visit being
    // filed at that moment (assign, tryAgain, retry) apply when that attempt ends; a deal placed
    // before the attempt settles its own is the one the visit is filed on.
    void assign(const HubSpotDeal& deal, const QUuid& id);
    // Visits needing a deal or failed, in queue order.
    std::vector<QueuedSession> unplaced() const;
    // A fresh start: waiting, attempts 0, no detail; then drains.
    void tryAgain(const QUuid& id);
    // The deal ids of filed visits, each once.
    QSet<QString> filedDealIDs() const;
    // Removes the visit from the queue (its recording stays on disk) and drains.
    void discard(const QUuid& id);
    // Back to waiting with no detail, attempts kept; then drains.
    void retry(const QUuid& id);

    // The detail of a visit put back because the writing engine could not be reached.
    static inline const QString engineStarting
        = QStringLiteral("The writing engine is starting — this one will be written up when it's ready.");
    // The detail of a visit whose filing stopped because the queue file could not be written.
    static inline const QString notSaved = QStringLiteral(
        "Couldn't save the list of visits on this computer (is the disk full?), so filing stopped. The recording is "
        "still here.");

Q_SIGNALS:
    void filed(const kestrove::QueuedSession& session, const kestrove::FiledSession& filed);
    void needsDeal(const kestrove::QueuedSession& session, const kestrove::ProcessedSession& processed,
        const std::vector<kestrove::HubSpotDeal>& candidates, const QString& reason);
    void progress(const kestrove::QueueStatus& status);
    // A drain has finished all its steps, and no filed visit's card is still being made.
    void drainEnded();

private:
    struct Shared;
    enum class Ending {
        done,
        heldBack, // waiting for the writing engine
        waitingOnCrm, // waiting for the CRM to answer, tried again after a pause
    };
    // Gives the visit being worked on back to the queue, as it stood when it was claimed.
    static void giveBack(Shared& state, const QueuedSession& claimed);

    // The drain and the road of one visit work on the shared state, never on the worker itself,
    // so that they may outlive it safely.
    static QCoro::Task<> drain(std::shared_ptr<Shared> state);
    static QCoro::Task<> sweepDisk(std::shared_ptr<Shared> state);
    // The deal properties of filed visits that the CRM did not take when they were filed.
    static QCoro::Task<> writeOutstandingProperties(std::shared_ptr<Shared> state);
    // The properties a filed visit owed on the deal are written, or never will be: the entry, when
    // it is still filed on that deal, no longer owes them. False when that could not be saved.
    static bool propertiesSettled(Shared& state, const QUuid& id, const QString& dealID);
    // A visit claimed with its note already on the deal (left so by an earlier version, by a filed
    // write the disk refused, or found there by its mark after its answer was lost): it is filed,
    // owes no more than the properties it kept, and is reported filed as any visit is, with its
    // deal read on `client` (or one made for the purpose).
    static QCoro::Task<Ending> filedBefore(
        std::shared_ptr<Shared> state, QueuedSession claimed, std::optional<HubSpotClient> client);
    // Shows a visit filed without its deal at hand, with the deal read on `client` (or one made for
    // the purpose) and the record's `summary`, or without it the outcome its note states.
    static QCoro::Task<> showFiledLater(std::shared_ptr<Shared> state, QueuedSession visit,
        std::optional<SessionSummary> summary, std::optional<HubSpotClient> client);
    // Reports the visit filed, once a run.
    static void showFiled(Shared& state, const QueuedSession& visit, const FiledSession& filed);
    // Shows a filed visit whose deal is read first, beside the drain, so that a slow read holds
    // up no other visit's filing.
    static QCoro::Task<> showBeside(std::shared_ptr<Shared> state, QueuedSession visit,
        std::optional<SessionSummary> summary, std::optional<HubSpotClient> client);
    // Shows, beside the drain, the visits an earlier run recorded filed and ended before their
    // cards were handed on.
    static void showUnshown(std::shared_ptr<Shared> state);
    // A drain has ended: visits waiting on the CRM are tried again after the next pause, or as the
    // minute the CRM is given to store what they sent ends, when that comes first.
    static void retryLater(std::shared_ptr<Shared> state);
    // Until the first of the minutes still running, that the CRM is given to store late what
    // visits waiting on it sent; zero when none runs.
    static std::chrono::milliseconds untilSettled(const Shared& state);
    // A change to the visit could not be written: the drain stops before its next CRM write.
    static void stopUnsaved(Shared& state, const QUuid& id);
    static QCoro::Task<Ending> work(std::shared_ptr<Shared> state, QueuedSession claimed);
    // The queue's counts, with the reasons of the visits put back to wait during this drain.
    static QueueStatus statusOf(const Shared& state);
    static void report(const Shared& state);

    std::shared_ptr<Shared> state_;
};

} // namespace kestrove
