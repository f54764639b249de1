// Shared main of the QML test programs (tst_*.qml in an area's folder, run with Qt Quick Test):
// the same zone, locale and throw-away folders as the C++ tests, and the application's QML modules.

#include "app_modules.h"

#include "support/data_root.h"

#include <QLocale>
#include <QQmlEngine>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtQuickTest/quicktest.h>

#include <cstdlib>
#include <ctime>
#include <memory>

#ifdef KESTROVE_QUICK_SETUP
namespace kestrove::test {
// The area's own set-up (its quick_setup.cpp): context objects, fakes and the like.
void quickSetup(QQmlEngine& engine);
} // namespace kestrove::test
#endif

namespace {

class Setup : public QObject {
    Q_OBJECT
public:
    Setup()
    {
        setenv("TZ", "Australia/Brisbane", 1);
        tzset();
        QStandardPaths::setTestModeEnabled(true);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::Australia));
    }

public Q_SLOTS:
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        kestrove::importApplicationModules(*engine);
#ifdef KESTROVE_QUICK_SETUP
        kestrove::test::quickSetup(*engine);
#endif
    }

    void applicationAvailable()
    {
        root_ = std::make_unique<QTemporaryDir>();
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, root_->path() + "/settings");
        // The data folder (visit queue, recordings) of this run alone, as for the C++ tests.
        kestrove::DataRoot::setPath(root_->path() + "/data");
    }

private:
    std::unique_ptr<QTemporaryDir> root_;
};

} // namespace

QUICK_TEST_MAIN_WITH_SETUP(kestrove, Setup)

#include "quick_test_main.moc"
