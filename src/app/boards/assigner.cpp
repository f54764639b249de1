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
    // The board, and this assigner with it, may go while the write runs: the task keeps its own
    // copies and never looks at this again once it has waited.
    const QPointer<SessionViewModel> session = session_;
    const BoardDay boardDay = boardDay_;
    const Reload reload = reload_;
    if (!session || session->readiness()->hubSpotToken().isEmpty())
        co_return;
    // The menu is only on the manager's board, but the write must not outlive a seat that lost it.
    const SeatSession* seat = session->environment().seat;
    if (!seat || !seat->has(SeatSession::Tier::manager))
        co_return;
    // The day the board shows now, read again should the board be gone when the write ends.
    const std::optional<Day> noted = boardDay ? boardDay() : std::nullopt;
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
    std::optional<Day> day = boardDay ? boardDay() : std::nullopt;
    if (!day)
        day = noted;
    if (day && reload)
        co_await reload(day->state, day->day);
    if (!session)
        co_return;
    // A later assignment on another row keeps its own mark until it ends.
    if (boards->assigning() == dealID)
        boards->setAssigning(std::nullopt);
}

} // namespace kestrove
