// Writes pictures of the design system into the folder named on the command line.

#include "app_modules.h"
#include "gallery.h"

#include <QGuiApplication>
#include <QHashSeed>
#include <QLocale>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char** argv)
{
    // Hashes iterate in the same order every run: the glyph caches fill in that order, and where a
    // glyph sits in its atlas moves its edges by a shade.
    QHashSeed::setDeterministicGlobalSeed();
    // Animations are stepped by hand, which the basic render loop leaves alone.
    qputenv("QSG_RENDER_LOOP", "basic");
    kestrove::linkApplicationModules();
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", qPrintable(arguments.value(0)));
        return 2;
    }
    // Money as the dealership writes it, whatever this machine's locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::Australia));
    // The pictures use the first accent whatever this user chose, and nothing is stored.
    QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());

    QString error;
    const auto shots = kestrove::Gallery::render(arguments[1], &error);
    for (const auto& shot : shots)
        std::printf("%s\n", qPrintable(shot.file));
    std::fflush(stdout);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
