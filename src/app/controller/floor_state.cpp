/*
 * Holds the follow-ups, the waiting customers, the greetings and one day's bookings for the rep's
 * working day. Most setters pass a single field and its signal to a shared helper; the follow-up
 * list and its total are set in one call because they describe the same read. The reads themselves
 * are started and timed elsewhere, with only their results and loading flags arriving here.
 */
#include "floor_state.h"

#include "state_fields.h"

namespace kestrove {

FloorState::FloorState(QObject* parent) : QObject(parent)
{
}

void FloorState::setFollowUps(std::vector<FollowUp> value, int total)
{
    // Both are stored before either is announced, so no one reads a count of the other list.
    const bool listChanged = !(followUps_ == value);
    // Both comparisons must come before the assignments below, which overwrite the old values. If
    // the list is equal and the total goes from 40 to 42, only followUpTotalChanged is emitted.
    const bool totalChanged = followUpTotal_ != total;
    followUps_ = std::move(value);
    followUpTotal_ = total;
    if (listChanged)
        Q_EMIT followUpsChanged();
    if (totalChanged)
        Q_EMIT followUpTotalChanged();
}

void FloorState::setFollowUpsLoading(bool value)
{
    assign(this, followUpsLoading_, value, &FloorState::followUpsLoadingChanged);
}

void FloorState::setFollowUpProblem(std::optional<QString> value)
{
    assign(this, followUpProblem_, std::move(value), &FloorState::followUpProblemChanged);
}

void FloorState::setFollowUpsOf(std::optional<QString> value)
{
    assign(this, followUpsOf_, std::move(value), &FloorState::followUpsOfChanged);
}

void FloorState::setWaiting(std::vector<WaitingCustomer> value)
{
    // The waiting list goes through replace, where the other single fields here use assign.
    replace(this, waiting_, std::move(value), &FloorState::waitingChanged);
}

void FloorState::setGreeted(QMap<QString, Team::Greeting> value)
{
    assign(this, greeted_, std::move(value), &FloorState::greetedChanged);
}

void FloorState::setWaitingLoading(bool value)
{
    assign(this, waitingLoading_, value, &FloorState::waitingLoadingChanged);
}

void FloorState::setMySite(std::optional<QString> value)
{
    assign(this, mySite_, std::move(value), &FloorState::mySiteChanged);
}

void FloorState::setDayBookings(std::vector<HubSpotDeal> value)
{
    assign(this, dayBookings_, std::move(value), &FloorState::dayBookingsChanged);
}

void FloorState::setDayLoading(bool value)
{
    assign(this, dayLoading_, value, &FloorState::dayLoadingChanged);
}

void FloorState::setDayOfBookings(std::optional<QDateTime> value)
{
    assign(this, dayOfBookings_, std::move(value), &FloorState::dayOfBookingsChanged);
}

void FloorState::setDayProblem(std::optional<QString> value)
{
    assign(this, dayProblem_, std::move(value), &FloorState::dayProblemChanged);
}

} // namespace kestrove
