#pragma once

#include <QString>
#include <QUrl>

namespace kestrove {

// The hosted backend's base address (scheme and host), from ServiceAddresses::current(); empty
// when this build has no backend.
QUrl backendHome();

// The backend's public client key, sent as "apikey" with every request to it, from
// ServiceAddresses::current(). Empty when this build has no backend: then nothing is sent to it.
QString backendKey();

} // namespace kestrove
