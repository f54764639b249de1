#pragma once

#include <QString>
#include <QUrl>

namespace kestrove {

// The hosted backend's base address (scheme and host), fixed when the system is built; empty
// when this build has no backend.
const QUrl& backendHome();

// The backend's public client key, sent as "apikey" with every request to it; fixed when the
// system is built. Empty when this build has no backend: then nothing is sent to it.
const QString& backendKey();

} // namespace kestrove
