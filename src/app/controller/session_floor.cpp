// The floor, the day and the follow-ups.

#include "session_view_model.h"

namespace kestrove {

QCoro::Task<> SessionViewModel::loadSite()
{
    // Stub until the floor is built.
    co_return;
}

QCoro::Task<> SessionViewModel::warmTheFloor()
{
    // Stub until the floor is built.
    co_return;
}

QCoro::Task<> SessionViewModel::loadWaiting()
{
    // Stub until the floor is built.
    co_return;
}

} // namespace kestrove
