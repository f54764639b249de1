#include "assigner.h"

#include "session_view_model.h"

#include "accounts/seat_session.h"
#include "hubspot/hubspot_client.h"

namespace kestrove {

Assigner::Assigner(SessionViewModel& session, BoardDay boardDay, Reload reload)
    : session_(&session), boardDay_(std::move(boardDay)), reload_(std::move(reload))
{
}

QCoro::Task<> Assigner::assign(QString dealID, SalesPerson person)
{
    QPointer<SessionViewModel> session = session_;
    if (!session || session->readiness()->hubSpotToken().isEmpty())
        co_return;
    // The menu is only on the manager's board, but the write must not outlive a seat that lost it.
    const SeatSession* seat = session->environment().seat;
    if (!seat || !seat->has(SeatSession::Tier::manager))
        co_return;
    BoardsState* boards = session->boards();
    boards->setAssigning(dealID);
    const HubSpotClient client = session->client();
    try {
        co_await client.assign(dealID, person.id(), person.name);
    } catch (const std::exception&) {
        // Not reported: the day read below shows the owner the CRM still holds.
    }
    if (!session)
        co_return;
    // The day the board shows when the write ends: a period the manager picked meanwhile stays.
    if (const std::optional<Day> day = boardDay_ ? boardDay_() : std::nullopt; day && reload_)
        co_await reload_(day->state, day->day);
    if (!session)
        co_return;
    // A later assignment on another row keeps its own mark until it ends.
    if (boards->assigning() == dealID)
        boards->setAssigning(std::nullopt);
}

} // namespace kestrove
