// The CRM token, the readiness checks and the CRM's sales people.

#include "session_view_model.h"

#include "accounts/keychain.h"
#include "hubspot/crm.h"
#include "hubspot/hubspot_client.h"
#include "support/error_text.h"

namespace kestrove {

QCoro::Task<bool> SessionViewModel::refreshCRM()
{
    const QPointer<SessionViewModel> self(this);
    const QString seatKey = Keychain::get(Keychain::seatKey).value_or(QString());
    if (!seatKey.isEmpty()) {
        const int turn = seatTurn_;
        const QPointer<CRM> crm(environment_.crm);
        std::optional<QString> borrowed;
        if (crm)
            borrowed = co_await crm->token(seatKey);
        if (!self)
            co_return false;
        // A token borrowed for a seat that signed out meanwhile is not taken.
        if (borrowed && turn == seatTurn_) {
            adopt(*borrowed, true);
            co_return true;
        }
    }
    if (readiness_->hubSpotToken().isEmpty()) {
        adopt(settings_->pastedKey(), false);
        co_return !settings_->pastedKey().isEmpty();
    }
    co_return true;
}

void SessionViewModel::adopt(const QString& token, bool borrowed)
{
    if (token == readiness_->hubSpotToken()) {
        tokenBorrowed_ = tokenBorrowed_ || (borrowed && !token.isEmpty());
        return;
    }
    const bool first = readiness_->hubSpotToken().isEmpty() && !token.isEmpty();
    readiness_->setHubSpotToken(token);
    tokenBorrowed_ = borrowed && !token.isEmpty();
    if (first) {
        later([this] { loadTeam(); });
        later([this] { warmTheFloor(); });
    }
}

QCoro::Task<> SessionViewModel::keepCRMFresh()
{
    if (keepingFresh_)
        co_return;
    keepingFresh_ = true;
    const QPointer<SessionViewModel> self(this);
    while (true) {
        const bool held = co_await refreshCRM();
        if (!self)
            co_return;
        co_await environment_.sleep(held ? tokenRefresh : tokenRetry, this);
        if (!self)
            co_return;
    }
}

ReadinessCheck SessionViewModel::transcriptionRow() const
{
    ReadinessCheck row;
    row.name = ReadinessCheck::transcription;
    row.isReady = !speechProblem_;
    row.detail = speechProblem_;
    return row;
}

QCoro::Task<> SessionViewModel::prepareSpeech()
{
    const QPointer<SessionViewModel> self(this);
    const std::function<QCoro::Task<>()> prepare = speech_.prepare;
    if (!prepare)
        co_return;
    std::optional<QString> problem;
    try {
        co_await prepare();
    } catch (const std::exception& error) {
        problem = describeError(error);
    }
    if (!self || problem == speechProblem_)
        co_return;
    speechProblem_ = problem;
    // Rows already shown take the news at once; a check under way picks it up when it ends.
    std::vector<ReadinessCheck> rows = readiness_->checks();
    for (ReadinessCheck& row : rows)
        if (row.name == ReadinessCheck::transcription)
            row = transcriptionRow();
    readiness_->setChecks(std::move(rows));
}

QCoro::Task<> SessionViewModel::checkReadiness()
{
    const QPointer<SessionViewModel> self(this);
    readiness_->setIsCheckingReadiness(true);
    // Loads the speech model once; nobody waits for it, and its outcome shows on the row.
    prepareSpeech();
    co_await refreshCRM();
    if (!self)
        co_return;
    ReadinessCheck hubSpot;
    hubSpot.name = ReadinessCheck::hubSpot;
    if (readiness_->hubSpotToken().isEmpty()) {
        hubSpot.detail = QStringLiteral("Not connected");
    } else {
        try {
            hubSpot.isReady = co_await client().check();
        } catch (const std::exception& error) {
            hubSpot.detail = describeError(error);
        }
        if (!self)
            co_return;
    }
    readiness_->setChecks({ transcriptionRow(), hubSpot });
    readiness_->setIsCheckingReadiness(false);
}

QCoro::Task<> SessionViewModel::loadTeam()
{
    const QPointer<SessionViewModel> self(this);
    if (readiness_->hubSpotToken().isEmpty())
        co_return;
    std::optional<std::vector<SalesPerson>> people;
    try {
        people = co_await client().salesPeople();
    } catch (const std::exception&) {
    }
    if (!self)
        co_return;
    if (people) {
        readiness_->setSalesPeopleProblem(
            people->empty() ? std::optional<QString>(QStringLiteral("No sales people found.")) : std::nullopt);
        readiness_->setSalesPeople(std::move(*people));
    } else {
        readiness_->setSalesPeopleProblem(QStringLiteral("Add the owners scope in HubSpot to pick from the team."));
    }
    co_await refreshScore();
}

} // namespace kestrove
