// Pay, the scoreboard and value-added losses.

#include "session_view_model.h"

namespace kestrove {

QCoro::Task<> SessionViewModel::loadPay(bool)
{
    // Stub until pay is built.
    co_return;
}

QCoro::Task<> SessionViewModel::refreshScore()
{
    // Stub until the scoreboard is built.
    co_return;
}

QCoro::Task<> SessionViewModel::watchVAS()
{
    // Stub until the value-added watch is built.
    co_return;
}

} // namespace kestrove
