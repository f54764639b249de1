#pragma once

#include <chrono>
#include <functional>

namespace kestrove::test {

// Turns the event loop until `done` holds (also for what another thread or process makes true);
// false when the bound passed first.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds bound = std::chrono::seconds(60));

} // namespace kestrove::test
