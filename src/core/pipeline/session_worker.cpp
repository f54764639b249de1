#include "pipeline/session_worker.h"

#include "intelligence/language_model.h"
#include "pipeline/crm_create.h"
#include "notes/summary_generator.h"
#include "pipeline/deal_resolver.h"
#include "pipeline/disposition.h"
#include "support/background.h"

#include <QDir>
#include <QHash>
#include <QPointer>
#include <QTimer>

#include <QCoro/QCoroSignal>

namespace kestrove {

using State = QueuedSession::State;

struct SessionWorker::Shared {
    std::shared_ptr<SessionQueue> queue;
    SessionProcessor processor;
    QString workingDirectory;
    QString recordingsDirectory;
    StorageWarden warden;
    TokenProvider token;
    ClientMaker makeClient;
    QString archiveRoot;
    QPointer<SessionWorker> owner; // gone when the worker is

    bool running = false;
    bool stopping = false; // for good: see stop()
    bool unsaved = false; // a change of this drain could not be written to the queue file
    bool claiming = false; // the drain is in its claim loop: whatever is added will be claimed
    bool wakeAgain = false; // a wake came after the claim loop: look again before ending
    // Put back to wait during this drain (for the writing engine, or for the CRM); a wake lets
    // them in again.
    QSet<QUuid> heldBack;
    // Those of them waiting on the CRM, which the worker tries again by itself after a pause.
    QSet<QUuid> onCrm;
    Clock clock;
    std::chrono::milliseconds pause = firstPause; // before the next try of visits waiting on the CRM
    bool retryPending = false;
    std::optional<QueuedSession> inHand; // as claimed, while the drain works on it
    // Filed visits whose card this run has handed on, or is making: shown once a run.
    QSet<QUuid> handedOn;
    int showsRunning = 0; // cards made beside the drain, their deal being read
    QHash<QUuid, ProcessedSession> processed; // processed in this run and not yet filed
};

namespace {

const QString notConnected = QStringLiteral("Not connected to HubSpot");

QString goneText(const QString& dealID)
{
    return QStringLiteral("Deal ") + dealID + QStringLiteral(" is no longer in HubSpot.");
}

// The rep's text for anything a step threw.
QString textOf(std::exception_ptr failure)
{
    return userTextOf(failure, QStringLiteral("Something went wrong filing this visit."));
}

// The entry as it stands in the queue now; what was claimed when it has been discarded meanwhile
// (what was claimed still files).
QueuedSession standing(const SessionQueue& queue, const QueuedSession& claimed)
{
    for (const QueuedSession& session : queue.all()) {
        if (session.id == claimed.id)
            return session;
    }
    return claimed;
}

// Only an engine that took no connection at all is one still starting; a question it timed out
// on spends an attempt like any other failure.
bool isEngineNotListening(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const LanguageModelError& error) {
        return error.refused();
    } catch (...) {
        return false;
    }
}

// The CRM has no such record: said so, or answered a bare 404 (a gone deal's notes).
bool isNotFound(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const HubSpotError& error) {
        return error.kind() == HubSpotError::Kind::notFound
            || (error.kind() == HubSpotError::Kind::api && error.status() == 404);
    } catch (...) {
        return false;
    }
}

QStringList attachments(const QueuedSession::Filing& filing)
{
    return QStringList { *filing.audioFileID, *filing.transcriptFileID };
}

QString tidiedLine(const StorageWarden::Report& report)
{
    return QStringLiteral("tidied %1 file(s), freed %2 MB").arg(report.deleted).arg(report.freedBytes / 1000000);
}

QString overBudgetLine()
{
    return QStringLiteral("over the disk budget, but nothing unfiled will be deleted");
}

// The deals a visit may already be tied to, in the order they are tried: the one an earlier
// attempt settled, then the one the rep gave.
std::vector<QString> knownDeals(const QueuedSession::Filing& filing, const std::optional<QString>& assigned)
{
    std::vector<QString> known;
    if (filing.settledDealID)
        known.push_back(*filing.settledDealID);
    if (assigned && assigned != filing.settledDealID)
        known.push_back(*assigned);
    return known;
}

// The visit's note on the deal, found by its mark. A deal the CRM no longer has holds none.
QCoro::Task<std::optional<QString>> noteOnDeal(HubSpotClient client, QString dealID, QString mark)
{
    std::optional<QString> found;
    std::exception_ptr failure;
    try {
        found = co_await client.noteOnDeal(dealID, mark);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && !isNotFound(failure))
        std::rethrow_exception(failure);
    co_return found;
}

CrmCreate::LookUp noteLookUp(const HubSpotClient& client, const QString& dealID, const QUuid& id)
{
    return [client, dealID, mark = SessionProcessor::noteMark(id)] { return noteOnDeal(client, dealID, mark); };
}

// Where the entry keeps the mark of one of its creates.
struct KeptMark {
    bool& started;
    std::optional<QDateTime>& unsureSince;
    std::optional<QString>& unsureWhy;

    CrmCreate::Mark get() const { return CrmCreate::Mark { started, unsureSince, unsureWhy }; }
    void set(const CrmCreate::Mark& mark) const
    {
        started = mark.started;
        unsureSince = mark.unsureSince;
        unsureWhy = mark.unsureWhy;
    }
};

KeptMark audioKept(QueuedSession::Filing& filing)
{
    return { filing.audioStarted, filing.audioUnsureSince, filing.audioUnsureWhy };
}

KeptMark transcriptKept(QueuedSession::Filing& filing)
{
    return { filing.transcriptStarted, filing.transcriptUnsureSince, filing.transcriptUnsureWhy };
}

KeptMark noteKept(QueuedSession::Filing& filing)
{
    return { filing.noteStarted, filing.noteUnsureSince, filing.noteUnsureWhy };
}

} // namespace

SessionWorker::Clock SessionWorker::systemClock()
{
    return Clock { [] { return QDateTime::currentDateTimeUtc(); },
        [](std::chrono::milliseconds wait, QObject* context, std::function<void()> then) {
            // Precise: a coarse timer may fire a few seconds early.
            QTimer::singleShot(wait, Qt::PreciseTimer, context, std::move(then));
        } };
}

SessionWorker::SessionWorker(std::shared_ptr<SessionQueue> queue, SessionProcessor processor, QString workingDirectory,
    QString recordingsDirectory, StorageWarden warden, TokenProvider token, ReadyNotice engineReady, QObject* parent)
    : QObject(parent), state_(std::make_shared<Shared>())
{
    state_->queue = std::move(queue);
    state_->processor = std::move(processor);
    state_->workingDirectory = std::move(workingDirectory);
    state_->recordingsDirectory = std::move(recordingsDirectory);
    state_->warden = warden;
    state_->token = std::move(token);
    state_->makeClient = [](const QString& token) { return HubSpotClient(token, HubSpotClient::apiBase()); };
    state_->archiveRoot = SessionProcessor::archiveRoot();
    state_->owner = this;
    state_->clock = systemClock();
    if (engineReady)
        engineReady(this, [this] { wake(); });
}

SessionWorker::~SessionWorker() = default;

void SessionWorker::setArchiveRoot(const QString& folder)
{
    state_->archiveRoot = folder;
}

void SessionWorker::setClientMaker(ClientMaker maker)
{
    state_->makeClient = std::move(maker);
}

void SessionWorker::setClock(Clock clock)
{
    state_->clock = std::move(clock);
}

QueueStatus SessionWorker::status() const
{
    return statusOf(*state_);
}

QueueStatus SessionWorker::statusOf(const Shared& state)
{
    const std::vector<QueuedSession> all = state.queue->all();
    QueueStatus status = QueueStatus::of(all);
    // Only a visit held back says why it waits: the detail of another may be an answered question.
    for (const QueuedSession& session : all) {
        if (session.state == State::waiting && session.detail && state.heldBack.contains(session.id)
            && !status.waitingReasons.contains(*session.detail))
            status.waitingReasons << *session.detail;
    }
    return status;
}

bool SessionWorker::isDraining() const
{
    return state_->running || (state_->showsRunning > 0 && !state_->stopping);
}

void SessionWorker::cardShown(const QUuid& id)
{
    // A save that fails leaves the visit to be shown again at the next start: at least once.
    state_->queue->shown(id);
}

void SessionWorker::wake()
{
    if (state_->stopping)
        return;
    state_->heldBack.clear();
    state_->onCrm.clear();
    if (state_->running) {
        if (!state_->claiming)
            state_->wakeAgain = true;
        return;
    }
    state_->running = true;
    drain(state_); // runs on by itself; the state keeps what it needs alive
}

QCoro::Task<> SessionWorker::stop()
{
    state_->stopping = true;
    state_->processor.stop();
    if (state_->running)
        co_await qCoro(this, &SessionWorker::drainEnded);
}

bool SessionWorker::abandon()
{
    if (!state_->running)
        return false;
    state_->stopping = true;
    state_->processor.stop();
    if (state_->inHand)
        giveBack(*state_, *state_->inHand);
    // The drain may yet resume (pool work ending, a CRM answer): the queue it would write is closed.
    state_->queue->close();
    return true;
}

void SessionWorker::giveBack(Shared& state, const QueuedSession& claimed)
{
    const QueuedSession now = standing(*state.queue, claimed);
    if (now.id == claimed.id && now.state == State::working && !state.queue->putBack(claimed.id, claimed.detail))
        state.unsaved = true; // the file keeps it working: the next start puts it back to waiting
}

void SessionWorker::assign(const HubSpotDeal& deal, const QUuid& id)
{
    state_->queue->setDeal(deal.id(), id);
    wake();
}

std::vector<QueuedSession> SessionWorker::unplaced() const
{
    return state_->queue->needingAPerson();
}

void SessionWorker::tryAgain(const QUuid& id)
{
    state_->queue->retry(id);
    wake();
}

QSet<QString> SessionWorker::filedDealIDs() const
{
    QSet<QString> ids;
    for (const QueuedSession& session : state_->queue->filed()) {
        if (session.dealID)
            ids.insert(*session.dealID);
    }
    return ids;
}

void SessionWorker::discard(const QUuid& id)
{
    state_->queue->discard(id);
    wake();
}

void SessionWorker::retry(const QUuid& id)
{
    state_->queue->requeue(id);
    wake();
}

void SessionWorker::report(const SessionWorker::Shared& state)
{
    if (state.owner)
        Q_EMIT state.owner->progress(statusOf(state));
}

QCoro::Task<> SessionWorker::drain(std::shared_ptr<Shared> state)
{
    do {
        state->wakeAgain = false;
        state->unsaved = false;
        // One drain at a time: an entry still working was left by a run that ended mid-visit.
        state->queue->recoverInterrupted();
        // Visits an earlier run filed and ended before it showed them, beside the claims.
        showUnshown(state);
        state->claiming = true;
        while (!state->stopping && !state->unsaved) {
            // Passed over: visits held back for the engine, and processed ones whose commitments
            // sheet is still open.
            QSet<QUuid> passingOver = state->heldBack;
            for (const QUuid& id : state->queue->awaitingCommitments()) {
                if (state->processed.contains(id))
                    passingOver.insert(id);
            }
            SessionQueue::Saved claimSaved;
            const auto claimed = state->queue->claimNext(maximumAttempts, passingOver, &claimSaved);
            if (!claimed)
                break;
            state->inHand = claimed;
            report(*state);
            Ending ending = Ending::done;
            std::exception_ptr failure;
            if (!claimSaved) {
                stopUnsaved(*state, claimed->id);
            } else {
                try {
                    ending = co_await work(state, *claimed);
                } catch (...) {
                    failure = std::current_exception(); // from a token provider, say: the visit must not stay working
                }
            }
            state->inHand.reset();
            if (state->stopping) {
                // Whatever this attempt got to, the visit waits for the next start as it stood.
                giveBack(*state, *claimed);
                report(*state);
                break;
            }
            if (failure && !state->queue->update(claimed->id, State::failed, textOf(failure)))
                stopUnsaved(*state, claimed->id);
            if (ending != Ending::done)
                state->heldBack.insert(claimed->id);
            if (ending == Ending::waitingOnCrm)
                state->onCrm.insert(claimed->id);
            report(*state);
            // The queue on disk no longer follows: nothing more is sent to the CRM until it does.
            if (state->unsaved)
                break;
        }
        state->claiming = false;
        if (!state->unsaved && !state->stopping)
            co_await writeOutstandingProperties(state);
        if (state->stopping)
            break;
        state->queue->forgetFiled(filedKeptFor, QDateTime::currentDateTimeUtc());
        co_await sweepDisk(state);
        report(*state);
    } while (state->wakeAgain && !state->stopping);
    if (!state->stopping)
        retryLater(state);
    state->running = false;
    if (state->owner && (state->showsRunning == 0 || state->stopping))
        Q_EMIT state->owner->drainEnded();
}

void SessionWorker::retryLater(std::shared_ptr<Shared> state)
{
    // The CRM answered every visit: the next wait on it starts short again.
    if (state->onCrm.isEmpty()) {
        state->pause = firstPause;
        return;
    }
    if (state->retryPending || !state->owner)
        return;
    state->retryPending = true;
    // A visit still giving the CRM its minute is looked for as the minute ends, not a whole pause
    // later; only a pause taken in full makes the next one longer.
    std::chrono::milliseconds wait = untilSettled(*state);
    if (wait.count() <= 0 || wait >= state->pause) {
        wait = state->pause;
        state->pause = std::min<std::chrono::milliseconds>(state->pause * 2, longestPause);
    }
    state->clock.after(wait, state->owner, [weak = std::weak_ptr<Shared>(state)] {
        const std::shared_ptr<Shared> shared = weak.lock();
        if (!shared)
            return;
        shared->retryPending = false;
        if (shared->owner)
            shared->owner->wake();
    });
}

std::chrono::milliseconds SessionWorker::untilSettled(const Shared& state)
{
    const QDateTime now = state.clock.now();
    qint64 soonest = 0;
    for (const QueuedSession& session : state.queue->all()) {
        if (!state.onCrm.contains(session.id))
            continue;
        const QueuedSession::Filing& filing = session.filing;
        for (const std::optional<QDateTime>& since :
            { filing.audioUnsureSince, filing.transcriptUnsureSince, filing.noteUnsureSince }) {
            const qint64 rest = since ? now.msecsTo(since->addSecs(CrmCreate::settleTime.count())) : 0;
            if (rest > 0 && (soonest == 0 || rest < soonest))
                soonest = rest;
        }
    }
    return std::chrono::milliseconds(soonest);
}

void SessionWorker::stopUnsaved(Shared& state, const QUuid& id)
{
    state.unsaved = true;
    // Most likely not written either; it shows the rep why, and a restart finds the entry as the
    // file last held it.
    state.queue->update(id, State::failed, notSaved);
}

QCoro::Task<> SessionWorker::sweepDisk(std::shared_ptr<Shared> state)
{
    // Only what is filed both in the queue and in its file may go: a change the file does not
    // hold yet may still be undone by a restart.
    QSet<QString> filed;
    QSet<QString> filedOnDisk;
    QSet<QString> unfiled;
    for (const QueuedSession& session : state->queue->all())
        (session.isFinished() ? filed : unfiled).unite(StorageWarden::recordingNames(session));
    for (const QueuedSession& session : state->queue->onDisk())
        (session.isFinished() ? filedOnDisk : unfiled).unite(StorageWarden::recordingNames(session));
    filed.intersect(filedOnDisk);
    auto sweep = [warden = state->warden, recordings = state->recordingsDirectory, working = state->workingDirectory,
                     filed, unfiled, now = QDateTime::currentDateTimeUtc()] {
        return warden.sweep(StorageWarden::inventory(recordings, working, filed, now, unfiled));
    };
    const StorageWarden::Report report = co_await inBackground(std::move(sweep));
    if (report.deleted > 0)
        SummaryGenerator::diagnose(tidiedLine(report));
    if (report.overBudget)
        SummaryGenerator::diagnose(overBudgetLine());
}

QCoro::Task<> SessionWorker::writeOutstandingProperties(std::shared_ptr<Shared> state)
{
    std::vector<QueuedSession> outstanding;
    for (const QueuedSession& session : state->queue->filed()) {
        if (session.filing.propertiesToWrite && session.filing.settledDealID)
            outstanding.push_back(session);
    }
    if (outstanding.empty())
        co_return;
    std::optional<QString> token;
    try {
        token = co_await state->token();
    } catch (...) {
        token.reset(); // tried again at the next drain
    }
    if (!token || token->isEmpty())
        co_return;
    const HubSpotClient client = state->makeClient(*token);
    for (const QueuedSession& session : outstanding) {
        const bool again = co_await SessionProcessor::writeProperties(
            client, *session.filing.settledDealID, *session.filing.propertiesToWrite);
        if (!again && !propertiesSettled(*state, session.id, *session.filing.settledDealID))
            co_return;
    }
}

bool SessionWorker::propertiesSettled(Shared& state, const QUuid& id, const QString& dealID)
{
    for (const QueuedSession& now : state.queue->all()) {
        // Moved to another deal meanwhile, the entry owes that deal's.
        if (now.id != id || now.state != State::filed || now.filing.settledDealID != dealID)
            continue;
        QueuedSession::Filing filing = now.filing;
        filing.propertiesToWrite.reset();
        if (filing == now.filing || state.queue->recordFiling(id, filing))
            return true;
        // A restart writes them once more, which does no harm; the visit stays filed.
        state.unsaved = true;
        return false;
    }
    return true;
}

QCoro::Task<SessionWorker::Ending> SessionWorker::filedBefore(
    std::shared_ptr<Shared> state, QueuedSession claimed, std::optional<HubSpotClient> client)
{
    // The record this run made, when it made the note's: a later start has none to show.
    std::optional<ProcessedSession> processed;
    if (state->processed.contains(claimed.id))
        processed = state->processed.take(claimed.id);
    // Written again, it would come from another write-up than the note's: what the entry kept is
    // all it still owes, written at the end of the drain.
    if (!state->queue->recordFiled(claimed.id, claimed.filing)) {
        stopUnsaved(*state, claimed.id);
        co_return Ending::done;
    }
    if (state->stopping)
        co_return Ending::done;
    std::optional<SessionSummary> summary;
    if (processed)
        summary = processed->summary;
    state->handedOn.insert(claimed.id);
    showBeside(state, claimed, std::move(summary), std::move(client));
    co_return Ending::done;
}

QCoro::Task<> SessionWorker::showBeside(std::shared_ptr<Shared> state, QueuedSession visit,
    std::optional<SessionSummary> summary, std::optional<HubSpotClient> client)
{
    ++state->showsRunning;
    co_await showFiledLater(state, std::move(visit), std::move(summary), std::move(client));
    --state->showsRunning;
    if (!state->running && state->showsRunning == 0 && !state->stopping && state->owner)
        Q_EMIT state->owner->drainEnded();
}

QCoro::Task<> SessionWorker::showFiledLater(std::shared_ptr<Shared> state, QueuedSession visit,
    std::optional<SessionSummary> summary, std::optional<HubSpotClient> client)
{
    // Its card names the deal as the CRM has it now; when the CRM cannot say, by what the rep typed
    // for it, else by its id.
    const std::optional<QString> dealID = visit.filing.settledDealID ? visit.filing.settledDealID : visit.dealID;
    std::optional<HubSpotDeal> deal;
    try {
        if (!client) {
            const std::optional<QString> token = co_await state->token();
            if (token && !token->isEmpty())
                client = state->makeClient(*token);
        }
        if (client && dealID)
            deal = co_await client->deal(*dealID);
    } catch (...) {
    }
    // A quit leaves it to the next start to show.
    if (state->stopping)
        co_return;
    if (!deal) {
        const QString typed = visit.typedReference.value_or(QString()).trimmed();
        deal = HubSpotDeal(dealID.value_or(QString()), typed.isEmpty() ? dealID.value_or(QString()) : typed,
            std::nullopt, std::nullopt, false, std::nullopt, std::nullopt, std::nullopt);
    }
    const QueuedSession now = standing(*state->queue, visit);
    // Without this run's write-up, the outcome its note states.
    if (!summary) {
        summary = SessionSummary {};
        summary->outcome = now.filing.noteOutcome;
    }
    const SessionSummary told = SessionProcessor::withRepsOutcome(*summary, now.outcome);
    showFiled(*state, now,
        FiledSession { *deal, now.filing.noteID.value_or(QString()), now.filing.audioFileID.value_or(QString()),
            now.filing.transcriptFileID.value_or(QString()), told });
}

void SessionWorker::showFiled(Shared& state, const QueuedSession& visit, const FiledSession& filed)
{
    // Recorded shown only once the card has been handed on (cardShown): a kill before then leaves
    // the visit for the next start to show.
    state.handedOn.insert(visit.id);
    if (state.owner)
        Q_EMIT state.owner->filed(standing(*state.queue, visit), filed);
}

void SessionWorker::showUnshown(std::shared_ptr<Shared> state)
{
    for (const QueuedSession& visit : state->queue->filed()) {
        if (state->stopping)
            return;
        if (!visit.filedUnshown || state->handedOn.contains(visit.id))
            continue;
        state->handedOn.insert(visit.id);
        showBeside(state, visit, std::nullopt, std::nullopt);
    }
}

QCoro::Task<SessionWorker::Ending> SessionWorker::work(std::shared_ptr<Shared> state, QueuedSession claimed)
{
    SessionQueue& queue = *state->queue;
    const QUuid id = claimed.id;
    // The entry as it stands now: the rep may confirm the visit's commitments while it is worked on.
    const auto current = [&] { return standing(queue, claimed); };
    // Every change must reach the disk before the road goes on: what the file does not hold, a
    // restart does not know, and would do again.
    const auto kept = [&](const SessionQueue::Saved& saved) {
        if (!saved)
            stopUnsaved(*state, id);
        return static_cast<bool>(saved);
    };
    const auto fail = [&](const QString& detail) { kept(queue.update(id, State::failed, detail)); };
    // Processing, or writing the note again, failed. An engine still starting is nobody's fault:
    // the visit waits for it without losing an attempt.
    const auto unprocessed = [&](std::exception_ptr failure) {
        if (state->stopping)
            return Ending::done; // not the visit's failure: the drain gives it back
        if (isEngineNotListening(failure)) {
            kept(queue.putBack(id, engineStarting));
            return Ending::heldBack;
        }
        fail(textOf(failure));
        return Ending::done;
    };
    const SessionProcessor processor = state->processor;

    // The note is on the deal already: nothing is processed or sent again.
    if (claimed.filing.noteID)
        co_return co_await filedBefore(state, claimed, std::nullopt);

    // The note was sent and its answer never came: the deal may hold it. It is looked for there
    // before anything is processed again, since a second write-up would not be the note's.
    if (claimed.filing.noteStarted && claimed.filing.settledDealID) {
        CrmCreate::Mark mark = noteKept(claimed.filing).get();
        std::optional<CrmCreate::Result> looked;
        std::optional<HubSpotClient> client;
        try {
            const std::optional<QString> token = co_await state->token();
            if (token && !token->isEmpty())
                client = state->makeClient(*token);
        } catch (...) {
            looked = CrmCreate::Result { CrmCreate::Ending::waiting, std::nullopt, std::current_exception() };
        }
        if (client) {
            const CrmCreate::LookUp lookUp = noteLookUp(*client, *claimed.filing.settledDealID, id);
            looked = co_await CrmCreate::look(mark, lookUp, state->clock.now);
        }
        else if (!looked)
            looked = CrmCreate::Result { CrmCreate::Ending::waiting, std::nullopt,
                std::make_exception_ptr(Error(notConnected)) };
        claimed.filing = current().filing;
        noteKept(claimed.filing).set(mark);
        if (looked && looked->ending == CrmCreate::Ending::made) {
            claimed.filing.noteID = looked->id;
            co_return co_await filedBefore(state, claimed, client);
        }
        if (state->stopping)
            co_return Ending::done;
        if (looked) {
            // Not knowing is not the same as not there: the visit waits, its attempt given back,
            // and is looked for again later, with nothing done twice meanwhile.
            kept(queue.putBack(id, textOf(looked->cause)));
            co_return Ending::waitingOnCrm;
        }
        // Never stored: the note is written as a new one, from this attempt's write-up.
        claimed.filing.noteStarted = false;
        claimed.filing.noteOutcome.reset();
        claimed.filing.propertiesToWrite.reset();
        if (!kept(queue.recordFiling(id, claimed.filing)))
            co_return Ending::done;
        // Claimed out of attempts only to be looked for: it ends as the claim would have ended it.
        if (claimed.attempts > maximumAttempts) {
            fail(current().detail.value_or(SessionQueue::couldNotWriteUp));
            co_return Ending::done;
        }
    }

    // 1. The customer's name, from a deal known before processing.
    std::optional<QString> customer;
    if (claimed.dealID) {
        const std::optional<QString> token = co_await state->token();
        if (token && !token->isEmpty()) {
            const HubSpotClient client = state->makeClient(*token);
            try {
                customer = (co_await client.deal(*claimed.dealID)).customerName();
            } catch (...) {
            }
        }
    }

    // 2. Processing, once per run.
    if (!state->processed.contains(id)) {
        // Read when the note writer starts, which is usually after the rep has confirmed them.
        SessionProcessor::SettledLines settled = [queue = state->queue, claimed] {
            return standing(*queue, claimed).worksheet.value_or(std::vector<QueuedSession::WorksheetLine> {});
        };
        std::exception_ptr failure;
        try {
            ProcessedSession made = co_await processor.process(
                claimed.recordingURL.toLocalFile(), state->workingDirectory, customer, claimed.salesAssociate, settled);
            state->processed.insert(id, std::move(made));
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure)
            co_return unprocessed(failure);
    }
    ProcessedSession processed = state->processed.value(id);
    if (state->stopping)
        co_return Ending::done;

    // The rep's commitments sheet is still open: what it confirms is what the CRM must hold, so
    // nothing goes there before it, and confirming it wakes the worker. Processing is done and kept.
    if (queue.awaitsCommitments(id)) {
        kept(queue.putBack(id, current().detail));
        co_return Ending::done;
    }

    // 3. and 4. The CRM.
    const std::optional<QString> token = co_await state->token();
    if (!token || token->isEmpty()) {
        kept(queue.update(id, State::needsConfirmation, notConnected));
        co_return Ending::done;
    }
    const HubSpotClient client = state->makeClient(*token);

    // A deal the rep placed the visit on while it was processed is the deal it is filed on.
    SessionQueue::Saved adopted;
    if (const std::optional<QString> placed = queue.takeDeferredDeal(id, &adopted))
        claimed.dealID = placed;
    if (!kept(adopted))
        co_return Ending::done;

    // What earlier attempts already did. Each step below records its answer at once, and marks
    // each create before sending it, so a retry never repeats a write that succeeded: a create
    // marked but without its id is first looked for on the CRM.
    QueuedSession::Filing filing = current().filing;
    // Once the worker is stopping, the road ends after recording the step it was on.
    const auto record = [&] { return kept(queue.recordFiling(id, filing)) && !state->stopping; };

    // 5. The deal: the one settled before, the one assigned, or the one the resolver settles.
    std::optional<HubSpotDeal> deal;
    std::optional<QString> gone; // a deal the visit was tied to that the CRM no longer has
    for (const QString& known : knownDeals(filing, claimed.dealID)) {
        std::exception_ptr failure;
        try {
            deal = co_await client.deal(known);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!failure)
            break;
        if (!isNotFound(failure)) {
            // Not knowing is not the same as not found: never guess a deal while the CRM cannot answer.
            fail(textOf(failure));
            co_return Ending::done;
        }
        if (!gone || known == claimed.dealID)
            gone = known;
        if (known == filing.settledDealID) {
            // That deal has gone: what was done on it no longer counts.
            filing.settledDealID.reset();
            filing.checkedIn = false;
            filing.noteID.reset();
            filing.noteStarted = false;
            filing.noteOutcome.reset();
            filing.propertiesToWrite.reset();
            if (!record())
                co_return Ending::done;
        }
    }
    if (!deal) {
        const DealResolver resolver { client, 0.8 };
        std::optional<DealResolution> resolution;
        std::exception_ptr failure;
        try {
            if (claimed.typedReference && !claimed.typedReference->isEmpty())
                resolution = co_await resolver.resolveTyped(*claimed.typedReference);
            else
                resolution = co_await resolver.resolve(processed.routing);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            fail(textOf(failure));
            co_return Ending::done;
        }
        // 6. A person picks the deal when the resolver could not.
        if (resolution->kind != DealResolution::Kind::resolved) {
            // Nothing found, after the deal the visit came with has gone: that is the reason.
            if (gone && resolution->kind == DealResolution::Kind::unresolved)
                resolution->reason = goneText(*gone);
            if (!kept(queue.update(id, State::needsConfirmation, resolution->reason)))
                co_return Ending::done;
            if (state->owner)
                Q_EMIT state->owner->needsDeal(current(), processed, resolution->candidates, resolution->reason);
            co_return Ending::done;
        }
        deal = resolution->deal;
    }
    if (filing.settledDealID != deal->id()) {
        filing.settledDealID = deal->id();
        if (!record())
            co_return Ending::done;
    }

    // 7. Check-in, for a visit whose deal was not known at the desk.
    if (!claimed.dealID && !filing.checkedIn) {
        bool checkedIn = false;
        try {
            co_await client.checkIn(deal->id(), claimed.salesAssociate, claimed.ownerID, claimed.recordedAt, true);
            checkedIn = true;
        } catch (...) {
        }
        if (checkedIn) {
            filing.checkedIn = true;
            if (!record())
                co_return Ending::done;
        }
    }

    // A create stopped before it went: its mark is taken back, so that nobody waits to look for it.
    const auto unsent = [&] {
        queue.recordFiling(id, filing);
        return Ending::done;
    };
    // What a create that was not made leaves: the visit given up for a refusal, else waiting with
    // what failed last, its attempt given back, to be tried again by itself.
    const auto notMade = [&](const CrmCreate::Result& result) {
        if (!record())
            return Ending::done;
        if (result.ending == CrmCreate::Ending::refused) {
            fail(textOf(result.cause));
            return Ending::done;
        }
        kept(queue.putBack(id, textOf(result.cause)));
        return Ending::waitingOnCrm;
    };

    // 10. and 11. The trimmed audio, then the transcript.
    for (const bool audio : { true, false }) {
        std::optional<QString>& stored = audio ? filing.audioFileID : filing.transcriptFileID;
        if (stored)
            continue;
        const KeptMark marked = audio ? audioKept(filing) : transcriptKept(filing);
        const QString path = audio ? processed.trimmedURL : processed.transcriptURL;
        const QString name = SessionProcessor::crmName(path, id);
        CrmCreate::Mark sent = marked.get();
        // Named, not made in the call: GCC 12 may destroy a temporary argument of a coroutine twice.
        const CrmCreate::Keep keep = [&](const CrmCreate::Mark& given) {
            marked.set(given);
            return record();
        };
        const CrmCreate::LookUp lookUp = [client, name] { return client.storedFile(name, SessionProcessor::crmFolder); };
        const CrmCreate::Send send = [client, path, name](CrmCreate::LookUp beforeAgain) {
            return client.uploadFile(path, name, SessionProcessor::crmFolder, std::move(beforeAgain));
        };
        const CrmCreate::Result result = co_await CrmCreate::make(sent, lookUp, send, keep, state->clock.now);
        marked.set(sent);
        if (result.ending == CrmCreate::Ending::stopped)
            co_return unsent();
        if (result.ending != CrmCreate::Ending::made)
            co_return notMade(result);
        stored = result.id;
        if (!record())
            co_return Ending::done;
    }

    // 8. The rep's commitments as they stand now, for the note and the deal's properties. An
    // outcome the rep chose takes the note writer's place in the record: the note, the archive, the
    // deal's test-drive notes and the filed card all say the rep's.
    const QueuedSession commitments = current();
    // Lines the rep changed after the note was written: it is written again from theirs, or not
    // filed at all, since the note states them as settled facts.
    {
        const std::vector<QueuedSession::WorksheetLine> lines = commitments.worksheet.value_or(
            std::vector<QueuedSession::WorksheetLine> {});
        std::exception_ptr failure;
        try {
            processed = co_await processor.rewritten(processed, customer, claimed.salesAssociate, lines);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure)
            co_return unprocessed(failure);
        state->processed.insert(id, processed);
    }
    const SessionSummary told = SessionProcessor::withRepsOutcome(processed.summary, commitments.outcome);
    const Disposition disposition { told, claimed.salesAssociate, commitments.outcome };

    // 9. The record as filed names the deal's customer and the car.
    ProcessedSession asFiled = processed;
    asFiled.summary = SessionProcessor::asFiled(told, *deal, claimed.builtVehicle);

    // 12. The local archive, best effort.
    co_await SessionProcessor::archiveQuietly(asFiled, *deal, state->archiveRoot);

    // 14's properties, made now: once the note is on the deal they are what the visit still owes.
    const QJsonObject properties = SessionProcessor::dealProperties(disposition, commitments.salesPromise);

    // 13. The note: the rep's confirmed commitments, then the record, then the visit's mark.
    if (!filing.noteID) {
        const QString mark = SessionProcessor::noteMark(id);
        const QString body = SessionProcessor::opening(commitments.salesPromise, commitments.worksheet)
            + asFiled.summary.noteHTML() + QStringLiteral("<!-- ") + mark + QStringLiteral(" -->");
        // A quit stops the road before a note is sent, never between its sending and its record.
        if (state->stopping)
            co_return Ending::done;
        // The mark is kept with what the note's visit will owe: should the answer be lost, the note
        // found later owes these properties, not those of another write-up.
        const KeptMark marked = noteKept(filing);
        CrmCreate::Mark sent = marked.get();
        const CrmCreate::Keep keep = [&](const CrmCreate::Mark& given) {
            marked.set(given);
            filing.noteOutcome = told.outcome;
            filing.propertiesToWrite = properties.isEmpty() ? std::nullopt : std::optional<QJsonObject>(properties);
            return record();
        };
        const CrmCreate::LookUp lookUp = noteLookUp(client, deal->id(), id);
        const CrmCreate::Send send = [client, body, dealID = deal->id(), files = attachments(filing)](
                                         CrmCreate::LookUp beforeAgain) {
            return client.createNote(body, dealID, files, std::move(beforeAgain));
        };
        const CrmCreate::Result result = co_await CrmCreate::make(sent, lookUp, send, keep, state->clock.now);
        marked.set(sent);
        if (result.ending == CrmCreate::Ending::stopped)
            co_return unsent();
        if (result.ending != CrmCreate::Ending::made)
            co_return notMade(result);
        filing.noteID = result.id;
    }

    // 15. Filed as soon as the note is on the deal, owing the properties of 14 until they are
    // written: from here a quit stops nothing, and what it cuts short a later drain writes. The
    // rep sees it filed at once, whatever becomes of the properties.
    const FiledSession filed { *deal, *filing.noteID, *filing.audioFileID, *filing.transcriptFileID, told };
    if (!properties.isEmpty())
        filing.propertiesToWrite = properties;
    if (!kept(queue.recordFiled(id, filing)))
        co_return Ending::done;
    state->processed.remove(id);
    showFiled(*state, current(), filed);

    // 14. The deal's follow-up properties; a failure here does not unfile the visit, and one that
    // may pass is written at a later drain.
    if (!properties.isEmpty()) {
        const bool again = co_await SessionProcessor::writeProperties(client, deal->id(), properties);
        if (!again)
            propertiesSettled(*state, id, deal->id());
    }
    co_return Ending::done;
}

} // namespace kestrove
