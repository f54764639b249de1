// What filing reports back, and the rep's answers to it.

#include "session_view_model.h"

#include "deal/hubspot_error.h"
#include "pipeline/deal_resolver.h"
#include "pipeline/processed_session.h"
#include "pipeline/queue_status.h"
#include "pipeline/queued_session.h"
#include "pipeline/session_worker.h"
#include "support/error_text.h"

#include <algorithm>
#include <functional>

namespace kestrove {
namespace {

constexpr int recentKept = 3;

// The cards without the visit's.
std::vector<PendingConfirmation> without(std::vector<PendingConfirmation> cards, const QUuid& id)
{
    std::erase_if(cards, [&](const PendingConfirmation& card) { return card.id == id; });
    return cards;
}

// The one deal a typed reference names, or why there is none: what the needs-a-deal card and the
// unplaced sheet both say.
struct TypedLookup {
    std::optional<HubSpotDeal> deal;
    QString problem;
};

QCoro::Task<TypedLookup> lookUpTyped(HubSpotClient crm, QString reference)
{
    const DealResolver resolver { std::move(crm) };
    try {
        const DealResolution resolution = co_await resolver.resolveTyped(reference);
        if (resolution.kind == DealResolution::Kind::resolved)
            co_return TypedLookup { resolution.deal, QString() };
    } catch (const std::exception& error) {
        co_return TypedLookup { std::nullopt, SessionViewModel::unreachable(error) };
    }
    co_return TypedLookup { std::nullopt, SessionViewModel::noMatch(reference) };
}

} // namespace

QString SessionViewModel::noMatch(const QString& reference)
{
    return QStringLiteral("No deal in HubSpot matches ") + reference.toUpper();
}

QString SessionViewModel::unreachable(const std::exception& error)
{
    // The CRM's own errors already say that HubSpot failed, and how.
    if (dynamic_cast<const HubSpotError*>(&error))
        return describeError(error);
    return QStringLiteral("Couldn't reach HubSpot: ") + describeError(error);
}

void SessionViewModel::reportFiled(const QueuedSession& visit, const FiledSession& filed)
{
    filing_->setConfirmations(without(filing_->confirmations(), visit.id));
    std::vector<RecentlyFiled> recent = filing_->recentlyFiled();
    recent.insert(recent.begin(), RecentlyFiled(visit.id, filed.deal, filed.summary));
    if (recent.size() > recentKept)
        recent.resize(recentKept);
    filing_->setRecentlyFiled(std::move(recent));
    filing_->setFiledToday(filing_->filedToday() + 1);
    filing_->setLastFiledName(filed.deal.customerName().value_or(filed.deal.reference()));
    worker_->cardShown(visit.id);
    // Counted filed from now on, not still as the visit being written: the worker reports its
    // counts again only once it is done with the visit (the deal's properties may still be going).
    filing_->setQueue(worker_->status());
    later([this] { refreshScore(); });
}

void SessionViewModel::reportNeedsDeal(const QueuedSession& visit, const ProcessedSession& processed,
    const std::vector<HubSpotDeal>& candidates, const QString& reason)
{
    // The first report of a visit stands.
    std::vector<PendingConfirmation> cards = filing_->confirmations();
    if (std::any_of(cards.begin(), cards.end(), [&](const PendingConfirmation& card) { return card.id == visit.id; }))
        return;
    PendingConfirmation card;
    card.id = visit.id;
    card.recordedAt = visit.recordedAt;
    card.candidates = candidates;
    card.reason = reason;
    card.summary = processed.summary;
    cards.push_back(std::move(card));
    filing_->setConfirmations(std::move(cards));
}

void SessionViewModel::reportProgress(const QueueStatus& status)
{
    filing_->setQueue(status);
}

void SessionViewModel::confirm(const HubSpotDeal& deal, const PendingConfirmation& pending)
{
    const QUuid id = pending.id; // the card may be the one about to go
    filing_->setConfirmations(without(filing_->confirmations(), id));
    placings_.remove(id); // a look-up still out on the unplaced sheet comes too late
    worker_->assign(deal, id);
}

void SessionViewModel::confirm(const QVariant& deal, const QVariant& pending)
{
    const std::optional<HubSpotDeal> picked = recordOf<DealRecord>(deal);
    if (picked && pending.canConvert<PendingConfirmation>())
        confirm(*picked, pending.value<PendingConfirmation>());
}

QCoro::Task<> SessionViewModel::fileTyped(QString text, PendingConfirmation pending)
{
    const QPointer<SessionViewModel> self(this);
    const QString reference = text.trimmed();
    if (reference.isEmpty())
        co_return;
    // Changes the visit's card, while it is still shown.
    const auto change = [this, id = pending.id](const std::function<void(PendingConfirmation&)>& edit) {
        std::vector<PendingConfirmation> cards = filing_->confirmations();
        for (PendingConfirmation& card : cards)
            if (card.id == id)
                edit(card);
        filing_->setConfirmations(std::move(cards));
    };
    if (readiness_->hubSpotToken().isEmpty()) {
        change([](PendingConfirmation& card) { card.problem = notConnected; });
        co_return;
    }
    // One look-up a card: the card is gone, or already waits for one.
    const std::vector<PendingConfirmation>& cards = filing_->confirmations();
    if (std::none_of(cards.begin(), cards.end(),
            [&](const PendingConfirmation& card) { return card.id == pending.id && !card.lookingUp; }))
        co_return;
    const int lookUp = ++typedLookUps_;
    change([lookUp](PendingConfirmation& card) {
        card.lookingUp = true;
        card.lookUp = lookUp;
    });
    // This look-up, still the card's latest: nothing else filed the visit meanwhile, and no card
    // that came after (the visit's filing failed again) has a look-up of its own.
    const auto waitedFor = [this, id = pending.id, lookUp] {
        const std::vector<PendingConfirmation>& shown = filing_->confirmations();
        return std::any_of(shown.begin(), shown.end(), [&](const PendingConfirmation& card) {
            return card.id == id && card.lookingUp && card.lookUp == lookUp;
        });
    };
    const TypedLookup found = co_await lookUpTyped(client(), reference);
    if (!self)
        co_return;
    // A candidate picked, or the visit filed or thrown away, while the CRM answered: the rep's
    // choice stands and the answer changes nothing.
    if (!waitedFor())
        co_return;
    change([](PendingConfirmation& card) { card.lookingUp = false; });
    if (found.deal)
        confirm(*found.deal, pending);
    else
        change([&](PendingConfirmation& card) { card.problem = found.problem; });
}

void SessionViewModel::reset()
{
    desk_->setState(AppState::idle());
    desk_->setCheckIn(std::nullopt);
    desk_->checkedInDeal.reset();
}

void SessionViewModel::removeRecentlyFiled(const QUuid& id)
{
    std::vector<RecentlyFiled> recent = filing_->recentlyFiled();
    std::erase_if(recent, [&](const RecentlyFiled& filed) { return filed.id == id; });
    filing_->setRecentlyFiled(std::move(recent));
}

QCoro::Task<> SessionViewModel::loadUnplaced()
{
    std::vector<QueuedSession> visits = worker_->unplaced();
    std::stable_sort(visits.begin(), visits.end(),
        [](const QueuedSession& a, const QueuedSession& b) { return a.recordedAt > b.recordedAt; });
    filing_->setUnplaced(std::move(visits));
    co_return;
}

QCoro::Task<> SessionViewModel::place(QString text, QueuedSession visit)
{
    const QPointer<SessionViewModel> self(this);
    const QString reference = text.trimmed();
    if (reference.isEmpty())
        co_return;
    if (readiness_->hubSpotToken().isEmpty()) {
        filing_->setUnplacedProblem(notConnected);
        co_return;
    }
    const int lookUp = ++typedLookUps_;
    placings_.insert(visit.id, lookUp);
    filing_->setPlacing(visit.id);
    const TypedLookup found = co_await lookUpTyped(client(), reference);
    if (!self)
        co_return;
    // A later placing of another visit keeps its own mark.
    const auto done = [this, id = visit.id] {
        if (filing_->placing() == id)
            filing_->setPlacing(std::nullopt);
    };
    // A later look-up of the same row has the last word.
    const bool latest = placings_.value(visit.id) == lookUp;
    if (latest)
        placings_.remove(visit.id);
    else if (placings_.contains(visit.id))
        co_return;
    // Placed another way, filed or thrown away while the CRM answered (even when that filing failed
    // and brought the visit back): the answer changes nothing.
    const std::vector<QueuedSession> unplaced = worker_->unplaced();
    if (!latest
        || std::none_of(
            unplaced.begin(), unplaced.end(), [&](const QueuedSession& entry) { return entry.id == visit.id; })) {
        co_await loadUnplaced();
        if (self)
            done();
        co_return;
    }
    if (found.deal) {
        filing_->setUnplacedProblem(std::nullopt);
        filing_->setConfirmations(without(filing_->confirmations(), visit.id));
        worker_->assign(*found.deal, visit.id);
        co_await loadUnplaced();
        if (!self)
            co_return;
        done();
        co_return;
    }
    filing_->setUnplacedProblem(found.problem);
    done();
}

QCoro::Task<> SessionViewModel::discardUnplaced(QueuedSession visit)
{
    filing_->setConfirmations(without(filing_->confirmations(), visit.id));
    placings_.remove(visit.id);
    worker_->discard(visit.id);
    co_await loadUnplaced();
}

} // namespace kestrove
