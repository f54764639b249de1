// Kestrove: one window per user, over the session controller.

#include "app_modules.h"
#include "application.h"
#include "tool_web.h"

#include "support/service_addresses.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    kestrove::linkApplicationModules();
    kestrove::prepareWebTools();
    QGuiApplication application(argc, argv);
#ifdef KESTROVE_SERVICE_OVERRIDES
    // A build made for tests reads its outside addresses from the services file that
    // KESTROVE_SERVICES names; without the variable it keeps the build's own.
    if (const QString file = qEnvironmentVariable("KESTROVE_SERVICES"); !file.isEmpty()) {
        QString problem;
        const std::optional<kestrove::ServiceAddresses> addresses = kestrove::ServiceAddresses::read(file, &problem);
        if (!addresses) {
            std::fprintf(stderr, "%s\n", qPrintable(problem));
            return 1;
        }
        kestrove::ServiceAddresses::setCurrent(*addresses);
    }
#endif
    return kestrove::runApplication(application);
}
