#pragma once

#include <QUrl>

namespace kestrove {

// The hosted backend's base address (scheme and host), fixed when the system is built; empty
// when this build has no backend.
const QUrl& backendHome();

} // namespace kestrove
