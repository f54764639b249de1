// The recording desk and the live check-in.

#include "session_view_model.h"

namespace kestrove {

QCoro::Task<> SessionViewModel::checkInFromOpeningIfNeeded()
{
    // Stub until the live check-in is built: no opening clip is handled yet.
    co_return;
}

} // namespace kestrove
