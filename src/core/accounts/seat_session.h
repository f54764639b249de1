#pragma once

#include <QUrl>

namespace kestrove {

// The signed-in seat.
class SeatSession {
public:
    // The hosted backend's base address (scheme and host), fixed when the system is built; empty
    // when this build has no backend.
    static const QUrl& home();
};

} // namespace kestrove
