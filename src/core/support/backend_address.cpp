#include "support/backend_address.h"

#ifndef KESTROVE_BACKEND_HOME
#define KESTROVE_BACKEND_HOME ""
#endif
#ifndef KESTROVE_BACKEND_KEY
#define KESTROVE_BACKEND_KEY ""
#endif

namespace kestrove {

const QUrl& backendHome()
{
    static const QUrl address(QStringLiteral(KESTROVE_BACKEND_HOME));
    return address;
}

const QString& backendKey()
{
    static const QString key = QStringLiteral(KESTROVE_BACKEND_KEY);
    return key;
}

} // namespace kestrove
