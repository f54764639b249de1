// The recording desk: customers started, paused, switched and finished, each finished customer
// queued as one visit; and the live check-in of the customer in hand.

#include "session_view_model.h"

#include "accounts/team.h"
#include "audio/customer_bench.h"
#include "audio/desk_record.h"
#include "audio/session_recorder.h"
#include "hubspot/hubspot_client.h"
#include "notes/routing_extractor.h"
#include "pipeline/deal_resolver.h"
#include "pipeline/desk_recovery.h"
#include "pipeline/session_queue.h"
#include "pipeline/session_worker.h"
#include "support/background.h"
#include "support/error_text.h"
#include "support/stored_json.h"

#include <QDir>
#include <QUrl>

#include <QCoro/QCoroSignal>

#include <algorithm>

namespace kestrove {
namespace {

constexpr int openingCharacters = 700;
const QString listening = QStringLiteral("Listening for the deal reference");

// "Checked in " and whom, as the desk shows a customer with a deal.
std::optional<QString> checkedInText(const std::optional<HubSpotDeal>& deal)
{
    if (!deal)
        return std::nullopt;
    return QStringLiteral("Checked in ") + deal->customerName().value_or(deal->reference());
}

std::vector<QueuedSession::WorksheetLine> worksheetLines(const std::vector<QuoteLine>& lines)
{
    std::vector<QueuedSession::WorksheetLine> converted;
    for (const QuoteLine& line : lines)
        converted.push_back({ line.label, line.amount, line.isCredit });
    return converted;
}

// The live check-in's lines, kept out of the coroutines, where GCC cannot build such literals.
QString checkingIn(const QString& reference)
{
    return QStringLiteral("Checking in %1…").arg(reference.toUpper());
}

QString heardText(const std::optional<QString>& heard)
{
    return heard && !heard->isEmpty() ? QStringLiteral("Heard \"%1\" — you'll pick the deal at the end").arg(*heard)
                 : QStringLiteral("Heard a reference — you'll pick the deal at the end");
}

std::optional<QString> unlessEmpty(const QString& text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

} // namespace

// What a finished customer leaves for the queue and the commitments sheet, taken when the customer
// is finished: the joining may take a while, and the build meanwhile belongs to the next customer.
struct SessionViewModel::FinishedVisit {
    ActiveCustomer customer;
    QueuedSession entry; // all but the recording
    Commitments sheet; // all but the entry's id
    bool opensSheet = true; // also wakes the worker
};

void SessionViewModel::toggleRecording()
{
    if (desk_->isPaused()) {
        finish(bench_->pausedID());
        return;
    }
    if (!bench_->isRecording()) {
        addCustomer(desk_->manualEntry().trimmed(), false);
        return;
    }
    if (!bench_->currentID().isNull())
        finish(bench_->currentID());
}

void SessionViewModel::togglePause()
{
    try {
        if (desk_->isPaused())
            bench_->unpause();
        else
            bench_->pause();
    } catch (const std::exception& error) {
        desk_->setState(AppState::failed(QStringLiteral("Couldn't pause: ") + describeError(error)));
    }
}

bool SessionViewModel::addCustomer(const QString& reference, bool isWalkUp)
{
    // Quitting: nothing would queue this customer's visit.
    if (closed_)
        return false;
    try {
        bench_->start(unlessEmpty(reference), isWalkUp);
    } catch (const std::exception& error) {
        desk_->setState(AppState::failed(describeError(error)));
        return false;
    }
    desk_->setCurrentDeal(std::nullopt);
    desk_->setCheckIn(std::nullopt);
    desk_->setLiveReference(QString());
    desk_->setIsJuggling(bench_->customers().size() > 1);
    desk_->setState(AppState::recording());
    desk_->setManualEntry(QString());
    // Checked in on its reference: the task goes on by itself once the CRM is asked.
    const QUuid current = bench_->currentID();
    if (!current.isNull())
        checkIn(current);
    return true;
}

void SessionViewModel::switchTo(const QUuid& id)
{
    try {
        bench_->switchTo(id);
    } catch (const std::exception& error) {
        desk_->setState(AppState::failed(describeError(error)));
        return;
    }
    const std::optional<HubSpotDeal> deal = dealOf(id);
    desk_->setCurrentDeal(deal);
    desk_->setCheckIn(checkedInText(deal));
    desk_->setLiveReference(QString());
    desk_->setState(AppState::recording());
}

void SessionViewModel::finish(const QUuid& id)
{
    finishCustomer(id, Leaving::withSheet);
}

QUuid SessionViewModel::inHand() const
{
    return bench_->currentID().isNull() ? bench_->pausedID() : bench_->currentID();
}

std::optional<HubSpotDeal> SessionViewModel::dealOf(const QUuid& id) const
{
    for (const ActiveCustomer& customer : bench_->customers()) {
        if (customer.id == id)
            return customer.deal;
    }
    return std::nullopt;
}

bool SessionViewModel::finishCustomer(const QUuid& id, Leaving leaving)
{
    // Everything the visit takes of the build is read first, and put on disk with the customer
    // before the bench lets them go: the joining that follows may be cut short by a quit's
    // deadline or a kill, and the next start then queues the visit from the desk's record with
    // what the rep typed, not without it.
    const QList<ActiveCustomer> atDesk = bench_->customers();
    const auto leavingCustomer = std::find_if(
        atDesk.begin(), atDesk.end(), [&](const ActiveCustomer& customer) { return customer.id == id; });
    const bool takesTheBuild = leaving != Leaving::withNothing;
    const QUuid carFor = build_->builderDealVisit();
    FinishedVisit visit;
    if (leavingCustomer != atDesk.end()) {
        visit = finishedVisit(*leavingCustomer, leaving);
        if (deskRecord_) {
            // The others first: the build is never kept with two customers at once.
            if (takesTheBuild)
                keepTypedWithout(id);
            deskRecord_->setVisit(id, visit.entry.toJson());
        }
    }

    std::optional<ActiveCustomer> customer;
    try {
        customer = bench_->finish(id);
    } catch (const std::exception& error) {
        // Still at the desk: kept as typed again.
        keepWhatIsTyped();
        desk_->setState(AppState::failed(describeError(error)));
        return false;
    }
    // The customer has left: the visit is filed (and checked in) on its deal from its whole
    // recording, so its opening is heard no more rather than share the cores with that processing.
    stopListening(id);
    desk_->setIsJuggling(bench_->customers().size() > 1);
    if (bench_->customers().isEmpty())
        desk_->setState(AppState::idle());
    if (!customer)
        return false;
    const std::optional<ActiveCustomer> current = bench_->current();
    const std::optional<HubSpotDeal> deal = current ? current->deal : std::nullopt;
    desk_->setCurrentDeal(deal);
    desk_->setCheckIn(checkedInText(deal));
    if (const std::optional<QString>& refusal = queueStore_->refusal()) {
        // Another Kestrove owns the queue: nothing can be queued here. The stints stay in
        // Recordings, and the build stays for the rep.
        desk_->setState(AppState::failed(*refusal));
        return false;
    }

    visit.customer = *customer;
    if (carFor == customer->id)
        build_->setBuilderDeal(std::nullopt);
    if (takesTheBuild)
        clearTheBuild();
    queueVisit(std::move(visit));
    return true;
}

SessionViewModel::FinishedVisit SessionViewModel::finishedVisit(const ActiveCustomer& customer, Leaving leaving) const
{
    FinishedVisit visit;
    visit.opensSheet = leaving == Leaving::withSheet;
    const bool takesTheBuild = leaving != Leaving::withNothing;
    // A car loaded for a customer goes with that customer's visit alone, and leaves with it; one
    // loaded with nobody at the desk goes with whoever takes the build, and stays.
    const QUuid carFor = build_->builderDealVisit();
    QueuedSession& entry = visit.entry;
    entry = visitEntry(customer);
    // The visit keeps the id it was first kept under, from typing to the queue.
    if (const std::optional<QueuedSession> kept = keptVisit(customer.id))
        entry.id = kept->id;
    if (takesTheBuild) {
        entry.salesPromise = unlessEmpty(build_->salesPromise().trimmed());
        const std::vector<QuoteLine> agreed = commitments();
        if (!agreed.empty())
            entry.worksheet = worksheetLines(agreed);
        visit.sheet.promise = build_->salesPromise();
        visit.sheet.lines = build_->worksheet();
        visit.sheet.fromTheBuild = builtExtras();
    }
    visit.sheet.id = entry.id;
    if (carFor == customer.id || (carFor.isNull() && takesTheBuild))
        entry.builtVehicle = builtVehicleName();
    // Stands for the recording until the visit is queued with its own.
    entry.recordingURL = QUrl::fromLocalFile(joinedRecording(customer.id));
    return visit;
}

QUuid SessionViewModel::builtFor() const
{
    const QList<ActiveCustomer>& customers = bench_->customers();
    const bool changedForOne = std::any_of(
        customers.begin(), customers.end(), [&](const ActiveCustomer& customer) { return customer.id == buildFor_; });
    return changedForOne ? buildFor_ : inHand();
}

void SessionViewModel::keepWhatIsTyped()
{
    keepTypedWithout({});
    // A write the timer handed on, with nothing typed since, is on the disk too.
    if (deskRecord_)
        deskRecord_->flush();
}

void SessionViewModel::keepTypedWithout(const QUuid& leaving, DeskRecord::Write write)
{
    typedKeeper_->stop();
    if (!deskRecord_)
        return;
    const QUuid withTheBuild = leaving.isNull() ? builtFor() : leaving;
    for (const ActiveCustomer& customer : bench_->customers()) {
        if (customer.id == leaving)
            continue;
        const QueuedSession entry
            = finishedVisit(customer, customer.id == withTheBuild ? Leaving::withBuild : Leaving::withNothing).entry;
        const bool typed = entry.salesPromise || entry.worksheet || entry.builtVehicle;
        deskRecord_->setVisit(customer.id, typed ? entry.toJson() : QJsonObject(), write);
    }
}

std::optional<QueuedSession> SessionViewModel::keptVisit(const QUuid& customerID) const
{
    const std::optional<QJsonObject> kept = deskRecord_ ? deskRecord_->visit(customerID) : std::nullopt;
    if (!kept)
        return std::nullopt;
    try {
        return QueuedSession::fromJson(*kept);
    } catch (const StoredJson::FormatError&) {
        return std::nullopt;
    }
}

QString SessionViewModel::joinedRecording(const QUuid& customerID) const
{
    return QDir(support_).filePath(
        QStringLiteral("Recordings/visit-%1.m4a").arg(customerID.toString(QUuid::WithoutBraces).toUpper()));
}

QueuedSession SessionViewModel::visitEntry(const ActiveCustomer& customer) const
{
    QueuedSession entry;
    entry.id = QUuid::createUuid();
    entry.recordedAt = customer.startedAt;
    entry.typedReference = customer.reference;
    entry.dealID = customer.deal ? std::optional<QString>(customer.deal->id()) : std::nullopt;
    entry.salesAssociate = unlessEmpty(settings_->repName());
    entry.ownerID = unlessEmpty(settings_->ownerID());
    entry.state = QueuedSession::State::waiting;
    return entry;
}

QCoro::Task<> SessionViewModel::queueVisit(FinishedVisit visit)
{
    // (Locals that outlive a wait are declared at the top: GCC 12 destroys some inner ones twice.)
    const QPointer<SessionViewModel> self(this);
    ++queueing_;
    const QStringList stints = visit.customer.recordings;
    const QString joined = joinedRecording(visit.customer.id);
    const auto join = environment_.join;
    std::optional<QString> made;
    QueuedSession& entry = visit.entry;
    entry.recordingURL = QUrl::fromLocalFile(stints.first());
    if (stints.size() > 1) {
        // A join can fail for a reason of the moment (a full disk that clears): once more, then
        // the first stint stands for the visit and the others stay where they are.
        for (int attempt = 0; attempt < 2 && !made; ++attempt) {
            try {
                made = co_await join(stints, joined);
            } catch (const std::exception&) {
            }
        }
        if (!self)
            co_return;
        if (made) {
            entry.recordingURL = QUrl::fromLocalFile(*made);
            std::vector<QUrl> sources;
            for (const QString& stint : stints)
                sources.push_back(QUrl::fromLocalFile(stint));
            entry.sourceRecordings = std::move(sources);
        } else {
            // Only the stint that is filed may go with the visit: the others are no one's yet.
            entry.sourceRecordings = std::vector<QUrl> { entry.recordingURL };
            entry.detail = partlyJoined;
        }
    }

    const SessionQueue::Saved saved = queueStore_->add(entry);
    // Only once the visit is on disk in the queue: killed before this, the next start sees its
    // stints in the queue and lets it go then.
    if (saved && deskRecord_)
        deskRecord_->forget(visit.customer.id);
    if (!saved)
        desk_->setState(AppState::failed(*saved.failure));
    else if (entry.detail)
        desk_->setState(AppState::failed(*entry.detail));
    if (visit.opensSheet && !sheetsClosed_) {
        // Its filing waits for what the rep confirms on the sheet.
        queueStore_->awaitCommitments(entry.id);
        worker_->wake();
        build_->openSheet(visit.sheet);
    }
    --queueing_;
    Q_EMIT visitQueued();
    if (queueing_ == 0)
        Q_EMIT queueingDone();
}

QCoro::Task<> SessionViewModel::finishAll()
{
    closed_ = true;
    const QList<ActiveCustomer> customers = bench_->customers();
    const QUuid withTheBuild = builtFor();
    for (const ActiveCustomer& customer : customers)
        finishCustomer(customer.id, customer.id == withTheBuild ? Leaving::withBuild : Leaving::withNothing);
    // One wait for a signal sent once: awaiting a signal that several visits send in turn lets a
    // second delivery reach the first wait after it has ended.
    if (queueing_ > 0)
        co_await qCoro(this, &SessionViewModel::queueingDone);
}

QCoro::Task<> SessionViewModel::recoverDesk()
{
    // (Every local that outlives a wait is declared at the top, as in queueVisit.)
    if (!deskRecord_ || deskRecord_->leftOver().isEmpty())
        co_return;
    const QPointer<SessionViewModel> self(this);
    const QList<ActiveCustomer> leftOver = deskRecord_->leftOver();
    QList<ActiveCustomer> customers;
    FinishedVisit visit;
    auto pick = [leftOver, queued = queueStore_->all()] { return DeskRecovery::unqueued(leftOver, queued); };
    customers = co_await inBackground(std::move(pick));
    if (!self)
        co_return;
    // Queued already, or nothing recorded: nothing to do but let them go.
    for (const ActiveCustomer& customer : leftOver) {
        if (!customers.contains(customer))
            deskRecord_->forget(customer.id);
    }
    for (qsizetype i = 0; i < customers.size(); ++i) {
        visit = FinishedVisit {};
        visit.customer = customers[i];
        visit.entry = visitEntry(customers[i]);
        // Cut short at the desk or while it was being finished: queued as it was kept, with what
        // the rep typed for it.
        if (const std::optional<QueuedSession> kept = keptVisit(customers[i].id))
            visit.entry = *kept;
        visit.opensSheet = false;
        co_await queueVisit(visit);
        if (!self)
            co_return;
    }
}

void SessionViewModel::inputStopped()
{
    if (!bench_->isRecording())
        return;
    // Parked as paused, the customer's stint is complete with what it holds, and the rep resumes
    // or ends the visit as for any pause.
    try {
        bench_->pause();
    } catch (const std::exception&) {
    }
    desk_->setState(AppState::failed(microphoneStopped));
}

// MARK: Live check-in
//
// (In these coroutines every local that outlives a wait is declared at the top, and every callee
// and argument of a wait is named: GCC 12 destroys some inner locals and temporaries twice.)

QCoro::Task<> SessionViewModel::attachTypedReference()
{
    const QString typed = desk_->liveReference().trimmed();
    if (typed.isEmpty())
        co_return;
    const QUuid current = bench_->currentID();
    if (current.isNull())
        co_return;
    bench_->setReference(typed, current);
    desk_->setLiveReference(QString());
    if (readiness_->hubSpotToken().isEmpty())
        co_return;
    desk_->setCheckIn(checkingIn(typed));
    co_await checkIn(current);
}

QCoro::Task<> SessionViewModel::checkIn(QUuid customerID)
{
    const QPointer<SessionViewModel> self(this);
    QString reference;
    for (const ActiveCustomer& customer : bench_->customers()) {
        if (customer.id == customerID)
            reference = customer.reference.value_or(QString());
    }
    if (reference.isEmpty() || readiness_->hubSpotToken().isEmpty())
        co_return;
    const HubSpotClient crm = client();
    const DealResolver resolver { crm };
    DealResolution resolution;
    std::optional<QString> unasked;
    try {
        resolution = co_await resolver.resolveTyped(reference);
    } catch (const std::exception& error) {
        // Not a wrong reference: the rep must not retype a right one.
        unasked = unreachable(error);
    }
    if (!self)
        co_return;
    if (resolution.kind != DealResolution::Kind::resolved || !resolution.deal) {
        if (bench_->currentID() == customerID)
            desk_->setCheckIn(unasked ? *unasked : QStringLiteral("Couldn't find ") + reference.toUpper());
        co_return;
    }

    const HubSpotDeal deal = *resolution.deal;
    const std::vector<WaitingCustomer>& waiting = floor_->waiting();
    const bool stampArrival = std::none_of(
        waiting.begin(), waiting.end(), [&](const WaitingCustomer& customer) { return customer.id == deal.id(); });
    const QString dealID = deal.id();
    const std::optional<QString> rep = settings_->repName();
    const std::optional<QString> owner = unlessEmpty(settings_->ownerID());
    const QDateTime at = now();
    std::optional<QString> failure;
    try {
        co_await crm.checkIn(dealID, rep, owner, at, stampArrival);
    } catch (const std::exception& error) {
        failure = describeError(error);
    }
    if (!self)
        co_return;
    // The deal goes on the customer either way, so that the visit files on it. The desk shows it
    // only while that customer is still the one being recorded: the rep may have moved on to
    // another while the CRM answered.
    bench_->setDeal(deal, customerID);
    // What its opening clip would give is dropped now: its transcription need not go on.
    stopListening(customerID);
    const bool current = bench_->currentID() == customerID;
    if (current)
        desk_->setCurrentDeal(deal);
    if (failure) {
        if (current)
            desk_->setCheckIn(QStringLiteral("Couldn't check in: ") + *failure);
        co_return;
    }
    if (current)
        desk_->setCheckIn(checkedInText(deal));
    const QPointer<Team> team(environment_.team);
    if (team)
        co_await team->greet(dealID, rep);
    if (!self)
        co_return;
    co_await loadWaiting();
}

QCoro::Task<> SessionViewModel::checkInFromOpeningIfNeeded()
{
    // Every guard and the marking of the clip come before the first wait: of the many runs the
    // recorder's ticks start, one takes a clip.
    if (!desk_->manualEntry().trimmed().isEmpty() || desk_->checkedInDeal || readiness_->hubSpotToken().isEmpty())
        co_return;
    const QString clip = recorder_->openingClipURL();
    if (clip.isEmpty() || desk_->handledOpeningClip == clip)
        co_return;
    desk_->handledOpeningClip = clip;
    // The clip is of the customer in hand. One whose deal is known (checked in by a typed
    // reference) is listened for no more.
    const QUuid customerID = inHand();
    if (dealOf(customerID))
        co_return;

    const QPointer<SessionViewModel> self(this);
    // After each wait: the customer's deal became known meanwhile, and what the clip gave goes.
    const auto settled = [this, customerID] { return dealOf(customerID).has_value(); };
    // What the clip gave shows only while its customer is the one in hand.
    const auto show = [this, customerID](const std::optional<QString>& line) {
        if (inHand() == customerID)
            desk_->setCheckIn(line);
    };
    const std::shared_ptr<Transcriber> transcriber = speech_.transcriber;
    const RoutingExtractor extractor { model_, openingCharacters };
    const DealResolver resolver { client() };
    // Asked by stopListening() once the clip is wanted no more.
    const std::stop_source hearing;
    const std::stop_token stop = hearing.get_token();
    bool transcribed = false;
    Transcript opening;
    QString openingText;
    RoutingExtraction heard;
    DealResolution resolution;
    std::optional<HubSpotDeal> deal;
    QString dealID;
    std::optional<QString> rep;
    std::optional<QString> owner;
    QDateTime at;
    listening_.push_back({ customerID, hearing });
    try {
        opening = co_await transcriber->transcribe(clip, stop);
        transcribed = true;
    } catch (const std::exception&) {
    }
    if (!self)
        co_return;
    std::erase_if(listening_, [&](const Listening& entry) { return entry.stop == hearing; });
    if (settled())
        co_return;
    if (!transcribed) {
        show(listening);
        co_return;
    }
    try {
        openingText = opening.text();
        heard = co_await extractor.extract(openingText);
        if (!self || settled())
            co_return;
        if (!heard.dealReference && !heard.phone) {
            show(listening);
            co_return;
        }
        resolution = co_await resolver.resolve(heard);
        if (!self || settled())
            co_return;
        deal = resolution.deal;
        if (resolution.kind == DealResolution::Kind::needsConfirmation && resolution.candidates.size() == 1)
            deal = resolution.candidates.front();
        if (deal) {
            dealID = deal->id();
            rep = settings_->repName();
            owner = unlessEmpty(settings_->ownerID());
            at = now();
            co_await resolver.client.checkIn(dealID, rep, owner, at, true);
            if (!self)
                co_return;
            desk_->checkedInDeal = deal;
            if (!settled())
                show(checkedInText(deal));
        } else if (resolution.kind == DealResolution::Kind::needsConfirmation) {
            show(heardText(heard.heard));
        } else {
            show(resolution.reason);
        }
    } catch (const std::exception&) {
        if (self && !settled())
            show(listening);
    }
}

void SessionViewModel::stopListening(const QUuid& customerID)
{
    for (Listening& entry : listening_) {
        if (entry.customer == customerID)
            entry.stop.request_stop();
    }
}

} // namespace kestrove
