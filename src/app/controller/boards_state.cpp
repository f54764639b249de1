/*
 * Stores what the boards show and tells listeners when it changes. Nothing here reads data or
 * checks which request a value answers, so a caller must compare the request markers in the header
 * before it calls a setter.
 */
#include "boards_state.h"

#include "records.h"
#include "state_fields.h"

namespace kestrove {

BoardsState::BoardsState(QObject* parent) : QObject(parent)
{
}

void BoardsState::setVas(VASBoard value)
{
    assign(this, vas_, std::move(value), &BoardsState::vasChanged);
}

void BoardsState::setVasLoading(bool value)
{
    assign(this, vasLoading_, value, &BoardsState::vasLoadingChanged);
}

void BoardsState::setExecutive(ExecutiveBoard value)
{
    // Uses `replace`, as closeSheet in BuildState does where an equal value must still be
    // announced, and not the `assign` of the other setters.
    replace(this, executive_, std::move(value), &BoardsState::executiveChanged);
}

void BoardsState::setExecutiveLoading(bool value)
{
    assign(this, executiveLoading_, value, &BoardsState::executiveLoadingChanged);
}

void BoardsState::setFloorBookings(std::vector<HubSpotDeal> value)
{
    // The bookings, their day and their state are set and signalled separately, so between those
    // calls a listener can see new bookings beside the old day.
    assign(this, floorBookings_, std::move(value), &BoardsState::floorBookingsChanged);
}

void BoardsState::setFloorLoading(bool value)
{
    assign(this, floorLoading_, value, &BoardsState::floorLoadingChanged);
}

void BoardsState::setAssigning(std::optional<QString> value)
{
    assign(this, assigning_, std::move(value), &BoardsState::assigningChanged);
}

void BoardsState::setFloorBookingsDay(std::optional<QDateTime> value)
{
    assign(this, floorBookingsDay_, std::move(value), &BoardsState::floorBookingsDayChanged);
}

void BoardsState::setFloorBookingsState(std::optional<QString> value)
{
    assign(this, floorBookingsState_, std::move(value), &BoardsState::floorBookingsStateChanged);
}

void BoardsState::setFloorProblem(std::optional<QString> value)
{
    assign(this, floorProblem_, std::move(value), &BoardsState::floorProblemChanged);
}

} // namespace kestrove
