#include "support/backend_address.h"

#ifndef KESTROVE_BACKEND_HOME
#define KESTROVE_BACKEND_HOME ""
#endif

namespace kestrove {

const QUrl& backendHome()
{
    static const QUrl address(QStringLiteral(KESTROVE_BACKEND_HOME));
    return address;
}

} // namespace kestrove
