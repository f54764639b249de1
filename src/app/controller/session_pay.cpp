// Pay, the scoreboard and value-added losses.

#include "session_view_model.h"

#include "boards/rep_scoreboard.h"
#include "boards/vas_watch.h"
#include "hubspot/hubspot_client.h"
#include "pipeline/session_worker.h"
#include "support/error_text.h"
#include "support/money_text.h"

#include <QHash>

#include <algorithm>

namespace kestrove {
namespace {

constexpr int soldAsked = 100;
constexpr int cancelledAsked = 50;
constexpr int checkedInShown = 60;
constexpr int dealsShown = 50;
constexpr qint64 lossesForgottenAfter = 2592000; // seconds: 30 days
constexpr qint64 cancelledLookBack = 259200; // seconds: the last three days

} // namespace

void SessionViewModel::ownerChanged()
{
    pay_->setPay(CommissionStatement());
    pay_->setPayProblem(std::nullopt);
    pay_->paidFor.reset();
    pay_->payRead.reset();
    // The figures are the previous rep's: none shows until this rep's are read.
    pay_->clearScore();
    pay_->setVasLosses({});
    pay_->setMonthMargin(0);
    floor_->setMySite(std::nullopt);
    // The day and the follow-ups held are the previous rep's, and so is what went wrong reading
    // them: the screens show them as still to be read, the next showing reads this rep's, and a
    // read still running for the previous rep publishes nothing.
    ++floor_->dayRequest;
    floor_->dayShown.reset();
    floor_->setDayLoading(false);
    floor_->setDayBookings({});
    floor_->setDayOfBookings(std::nullopt);
    floor_->setDayProblem(std::nullopt);
    floor_->setFollowUps({}, 0);
    floor_->setFollowUpProblem(std::nullopt);
    floor_->setFollowUpsOf(std::nullopt);
    floor_->followUpsRead.reset();
}

QCoro::Task<> SessionViewModel::loadPay(bool force)
{
    const Reading read = reading();
    if (readiness_->hubSpotToken().isEmpty()) {
        pay_->setPayProblem(QStringLiteral("Connect HubSpot in settings to see your month."));
        co_return;
    }
    const QString owner = settings_->ownerID();
    if (owner.isEmpty()) {
        pay_->setPayProblem(QStringLiteral("Pick who you are, top right, and your month appears here."));
        pay_->setPay(CommissionStatement());
        co_return;
    }
    const QDateTime at = now();
    if (!force && pay_->paidFor == owner && pay_->payRead
        && pay_->payRead->msecsTo(at) < std::chrono::milliseconds(payKept).count())
        co_return;
    pay_->paidFor = owner;
    pay_->payRead = at;
    pay_->setPayLoading(true);
    std::optional<std::vector<HubSpotDeal>> sold;
    QString failure;
    try {
        sold = co_await client().dealsSold(
            RepFigure::startOfMonth(at), std::nullopt, owner, std::nullopt, soldAsked, false, std::nullopt);
    } catch (const std::exception& error) {
        failure = describeError(error);
    }
    if (!read)
        co_return;
    // Read for a rep who is no longer selling: dropped.
    if (owner != settings_->ownerID()) {
        pay_->setPayLoading(false);
        co_return;
    }
    if (!sold) {
        pay_->paidFor.reset();
        pay_->setPayProblem(QStringLiteral("Couldn't read the month: ") + failure);
        pay_->setPayLoading(false);
        co_return;
    }
    pay_->setPay(CommissionStatement::from(*sold, build_->plan()));
    pay_->setPayProblem(sold->empty()
            ? std::optional<QString>(QStringLiteral("No deals against this name yet this month."))
            : std::nullopt);
    pay_->setPayLoading(false);
}

QString SessionViewModel::cost(const VASWatch::Loss& loss) const
{
    const CommissionStatement& statement = pay_->pay();
    const double month = std::max(statement.margin(), pay_->monthMargin());
    return audText(build_->plan().costOfLosing(loss.margin, month));
}

QCoro::Task<> SessionViewModel::refreshScore()
{
    const Reading read = reading();
    const QString owner = settings_->ownerID();
    if (readiness_->hubSpotToken().isEmpty() || owner.isEmpty()) {
        pay_->clearScore();
        co_return;
    }
    const RepScoreboard scoreboard { client() };
    const RepScoreboard::Reading counted = co_await scoreboard.score(owner, now());
    if (!read || owner != settings_->ownerID())
        co_return;
    // A figure that could not be read keeps this rep's last one, or stays unknown: never a 0 that
    // reads as nothing sold.
    const RepScore last = pay_->scoredFor == owner ? pay_->score() : RepScore::unknown();
    pay_->scoredFor = owner;
    pay_->setScore(counted.score.over(last));
    pay_->setScoreProblem(counted.failure
            ? std::optional<QString>(QStringLiteral("Couldn't read your figures: ") + *counted.failure)
            : std::nullopt);
}

void SessionViewModel::openDrilldown(const RepFigure& figure)
{
    const QString owner = settings_->ownerID();
    if (readiness_->hubSpotToken().isEmpty() || owner.isEmpty())
        return;
    Drilldown opening;
    opening.title = figure.title;
    opening.loading = true;
    pay_->setDrilldown(opening);
    const int request = ++pay_->drilldownRequest;
    [](QPointer<SessionViewModel> self, Reading read, HubSpotClient client, QString owner, RepFigure figure,
        QDateTime at, int request) -> QCoro::Task<> {
        Drilldown shown;
        shown.title = figure.title;
        const QDateTime since = figure.since(at);
        try {
            if (figure == RepFigure::checkedInToday)
                shown.deals = co_await client.checkedInDeals(owner, since, std::nullopt, std::nullopt, checkedInShown);
            else
                shown.deals = co_await client.deals(owner, figure.dateProperty, since, figure.excludedStages, dealsShown);
        } catch (const std::exception& error) {
            shown.problem = QStringLiteral("Couldn't read the deals: ") + describeError(error);
        }
        // A later figure's drill-down takes no answer of this one.
        if (!read || request != self->pay_->drilldownRequest)
            co_return;
        self->pay_->setRecordedDeals(self->worker_->filedDealIDs());
        self->pay_->setDrilldown(shown);
    }(this, reading(), client(), owner, figure, now(), request);
}

void SessionViewModel::openDrilldown(const QString& figure)
{
    static const QHash<QString, const RepFigure*> figures {
        { QStringLiteral("soldToday"), &RepFigure::soldToday },
        { QStringLiteral("soldThisMonth"), &RepFigure::soldThisMonth },
        { QStringLiteral("deliveredThisMonth"), &RepFigure::deliveredThisMonth },
        { QStringLiteral("checkedInToday"), &RepFigure::checkedInToday },
        { QStringLiteral("cancelledThisMonth"), &RepFigure::cancelledThisMonth },
    };
    if (const RepFigure* found = figures.value(figure))
        openDrilldown(*found);
}

void SessionViewModel::closeDrilldown()
{
    pay_->setDrilldown(std::nullopt);
}

QCoro::Task<> SessionViewModel::watchVAS()
{
    const Reading read = reading();
    const QString owner = settings_->ownerID();
    if (readiness_->hubSpotToken().isEmpty() || owner.isEmpty())
        co_return;
    const QDateTime at = now();
    const HubSpotClient crm = client();
    vasWatch_->forget(at.addSecs(-lossesForgottenAfter), owner);
    std::optional<std::vector<HubSpotDeal>> sold;
    try {
        sold = co_await crm.dealsSold(
            RepFigure::startOfMonth(at), std::nullopt, owner, std::nullopt, soldAsked, false, std::nullopt);
    } catch (const std::exception&) {
    }
    // A pass for a rep who is no longer selling publishes nothing.
    if (!read || owner != settings_->ownerID())
        co_return;
    if (!sold) {
        pay_->setVasLosses(vasWatch_->standing(owner));
        co_return;
    }
    const CommissionPlan plan = build_->plan();
    pay_->setMonthMargin(CommissionStatement::from(*sold, plan).margin());
    std::vector<HubSpotDeal> cancelled;
    try {
        cancelled = co_await crm.cancelledDeals(at.addSecs(-cancelledLookBack), owner, cancelledAsked);
    } catch (const std::exception&) {
    }
    if (!read)
        co_return;
    std::vector<VASWatch::Loss> losses = vasWatch_->check(owner, *sold, cancelled, plan);
    if (owner == settings_->ownerID())
        pay_->setVasLosses(std::move(losses));
}

QCoro::Task<> SessionViewModel::keepWatchingVAS()
{
    if (pay_->watchingVAS)
        co_return;
    pay_->watchingVAS = true;
    const QPointer<SessionViewModel> self(this);
    for (;;) {
        co_await watchVAS();
        if (!self)
            co_return;
        co_await environment_.sleep(vasWatchInterval, this);
        if (!self)
            co_return;
    }
}

void SessionViewModel::dismiss(const VASWatch::Loss& loss)
{
    const QString owner = settings_->ownerID();
    vasWatch_->dismiss(owner, loss);
    pay_->setVasLosses(vasWatch_->standing(owner));
}

void SessionViewModel::dismiss(const QVariant& loss)
{
    if (const std::optional<VASWatch::Loss> lost = recordOf<LossRecord>(loss))
        dismiss(*lost);
}

} // namespace kestrove
