// kestrove-pictures <folder> [name-start…]: pictures of every screen of the application, light
// and dark, drawn from the stage's demo dealership (scripts/screens runs it beside the design
// system's pictures); with name starts, only the states whose names start so.

#include "app_modules.h"
#include "pictures.h"
#include "tool_web.h"

#include <QGuiApplication>
#include <QHashSeed>
#include <QLocale>

#include <cstdio>

int main(int argc, char** argv)
{
    // Hashes iterate in the same order every run: the glyph caches fill in that order, and where a
    // glyph sits in its atlas moves its edges by a shade.
    QHashSeed::setDeterministicGlobalSeed();
    kestrove::linkApplicationModules();
    kestrove::prepareWebTools();
    QGuiApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: %s <folder> [name-start…]\n", qPrintable(arguments.value(0)));
        return 2;
    }
    // Money and dates as the dealership writes them, whatever this machine's locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::Australia));
    QString error;
    const auto shots = kestrove::Pictures::render(arguments[1], &error, arguments.mid(2));
    for (const auto& shot : shots)
        std::printf("%s\n", qPrintable(shot.file));
    std::fflush(stdout);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
