// Who is selling: the signed-in holder, the owner found by e-mail, the rep's own pick, and the
// pasted CRM key.

#include "session_view_model.h"

#include "hubspot/crm.h"

namespace kestrove {
namespace {

// Surrounding spaces and tabs removed (line breaks stay), lower-cased.
QString normalisedEmail(const QString& email)
{
    qsizetype start = 0;
    qsizetype end = email.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && blank(email[start]))
        ++start;
    while (end > start && blank(email[end - 1]))
        --end;
    return email.mid(start, end - start).toLower();
}

} // namespace

void SessionViewModel::seatChanged(const SeatSession::State& state)
{
    switch (state.kind()) {
    case SeatSession::State::Kind::allowed: {
        signedIn_ = true;
        const SeatSession::Holder holder = *state.holder();
        if (lastHolder_ == holder)
            return;
        lastHolder_ = holder;
        later([this, holder] { take(holder); });
        return;
    }
    case SeatSession::State::Kind::needsKey:
        if (signedIn_) {
            signedIn_ = false;
            signedOut();
        }
        return;
    case SeatSession::State::Kind::unknown:
    case SeatSession::State::Kind::checking:
        return;
    }
}

void SessionViewModel::take(const SeatSession::Holder& holder)
{
    const bool named = holder.name && !holder.name->isEmpty();
    const std::optional<QString>& owner = holder.hubSpotOwnerID;
    if (owner && !owner->isEmpty() && *owner != settings_->ownerID()) {
        settings_->setOwnerID(*owner);
        if (named)
            settings_->setRepName(*holder.name);
        later([this] { ownerTaken(); });
    } else if (named && settings_->repName().isEmpty()) {
        settings_->setRepName(*holder.name);
    }
    later([this, holder] { takeTask(holder); });
}

QCoro::Task<> SessionViewModel::ownerTaken()
{
    const QPointer<SessionViewModel> self(this);
    co_await refreshScore();
    if (!self)
        co_return;
    co_await loadSite();
    if (!self)
        co_return;
    co_await loadPay(true);
    if (!self)
        co_return;
    co_await watchVAS();
}

QCoro::Task<> SessionViewModel::takeTask(SeatSession::Holder holder)
{
    const QPointer<SessionViewModel> self(this);
    co_await refreshCRM();
    if (!self)
        co_return;
    co_await settleOwner(holder);
    if (!self)
        co_return;
    co_await checkReadiness();
}

QCoro::Task<> SessionViewModel::settleOwner(SeatSession::Holder holder)
{
    const QPointer<SessionViewModel> self(this);
    if (!settings_->ownerID().isEmpty() || !holder.email)
        co_return;
    const QString email = normalisedEmail(*holder.email);
    if (email.isEmpty() || readiness_->hubSpotToken().isEmpty())
        co_return;
    if (readiness_->salesPeople().empty()) {
        co_await loadTeam();
        // An owner chosen while the team loaded (by the seat or by the rep) is never replaced.
        if (!self || !settings_->ownerID().isEmpty())
            co_return;
    }
    const std::vector<SalesPerson>& people = readiness_->salesPeople();
    const auto match = std::find_if(people.begin(), people.end(),
        [&](const SalesPerson& person) { return normalisedEmail(person.email.value_or(QString())) == email; });
    if (match == people.end())
        co_return;
    const SalesPerson person = *match;
    settings_->setOwnerID(person.id());
    if (settings_->repName().isEmpty())
        settings_->setRepName(person.name);
    co_await loadSite();
    if (!self)
        co_return;
    co_await refreshScore();
    if (!self)
        co_return;
    co_await loadPay(true);
    if (!self)
        co_return;
    co_await watchVAS();
}

void SessionViewModel::choose(const SalesPerson& person)
{
    settings_->setOwnerID(person.id());
    settings_->setRepName(person.name);
    readChosenRep();
}

void SessionViewModel::chooseOwnerID(const QString& id)
{
    if (id == settings_->ownerID())
        return;
    settings_->setOwnerID(id);
    readChosenRep();
}

bool SessionViewModel::repReadable() const
{
    return !settings_->ownerID().isEmpty() && !readiness_->hubSpotToken().isEmpty();
}

void SessionViewModel::readChosenRep()
{
    later([this] { loadSite(); });
    later([this] { refreshScore(); });
    later([this] { watchVAS(); });
}

void SessionViewModel::pastedKeyWritten(const QString& before)
{
    const QString key = settings_->pastedKey();
    if (key == before)
        return;
    // A borrowed token stays. Otherwise the token is the pasted key: a new key replaces it, and
    // an emptied one takes it away.
    if (!tokenBorrowed_ && readiness_->hubSpotToken() != key) {
        readiness_->setHubSpotToken(key);
        later([this] { checkReadiness(); });
    }
    if (!key.isEmpty())
        later([this] { loadTeam(); });
}

void SessionViewModel::signedOut()
{
    // Whoever signs in next is taken afresh, the same holder too.
    lastHolder_.reset();
    ++seatTurn_;
    environment_.crm->forget();
    if (!tokenBorrowed_)
        return;
    // The seat's token goes, and with it what was read with it; a pasted key stands in.
    tokenBorrowed_ = false;
    readiness_->setHubSpotToken(settings_->pastedKey());
    forgetCRMData();
    later([this] { checkReadiness(); });
}

void SessionViewModel::forgetCRMData()
{
    // Reads under way were made for the seat that went: they publish nothing, and stop loading.
    ++forgotten_;
    floor_->setFollowUpsLoading(false);
    floor_->setWaitingLoading(false);
    floor_->setDayLoading(false);
    pay_->setPayLoading(false);
    boards_->setExecutiveLoading(false);
    boards_->setVasLoading(false);
    boards_->setFloorLoading(false);
    floor_->setFollowUps({}, 0);
    floor_->setFollowUpProblem(std::nullopt);
    floor_->setFollowUpsOf(std::nullopt);
    floor_->followUpsRead.reset();
    floor_->setWaiting({});
    floor_->setGreeted({});
    floor_->floorRead.reset();
    floor_->setDayBookings({});
    floor_->setDayOfBookings(std::nullopt);
    floor_->setDayProblem(std::nullopt);
    floor_->dayShown.reset();
    pay_->setPay(CommissionStatement());
    pay_->setPayProblem(std::nullopt);
    pay_->paidFor.reset();
    pay_->payRead.reset();
    pay_->clearScore();
    pay_->setDrilldown(std::nullopt);
    pay_->setVasLosses({});
    pay_->setMonthMargin(0);
    boards_->setExecutive(ExecutiveBoard());
    boards_->executiveReadAt.reset();
    boards_->setVas(VASBoard());
    boards_->vasRequest = QUuid::createUuid();
    boards_->setFloorBookings({});
}

} // namespace kestrove
