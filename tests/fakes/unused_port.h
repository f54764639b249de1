#pragma once

#include <QtGlobal>

namespace kestrove::fakes {

// A port on 127.0.0.1 where nothing listens, for a server a test starts later or for an address
// that must not answer. It lies below the system's range for "any port", so no fake of another
// test process running alongside can be handed it in the meantime.
quint16 unusedPort();

} // namespace kestrove::fakes
