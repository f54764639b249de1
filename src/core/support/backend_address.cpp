#include "support/backend_address.h"

#include "support/service_addresses.h"

namespace kestrove {

QUrl backendHome()
{
    return ServiceAddresses::current().backendHome;
}

QString backendKey()
{
    return ServiceAddresses::current().backendKey;
}

} // namespace kestrove
