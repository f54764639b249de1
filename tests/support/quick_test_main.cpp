// Shared main of the QML test programs (tst_*.qml in an area's folder, run with Qt Quick Test):
// the same zone, locale and throw-away folders as the C++ tests, and the application's QML modules.

#include "qml_modules.h"

#include <QLocale>
#include <QQmlEngine>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

#include <cstdlib>
#include <ctime>
#include <memory>

Q_IMPORT_QML_PLUGIN(Kestrove_DesignPlugin)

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
    void qmlEngineAvailable(QQmlEngine* engine) { kestrove::useApplicationModules(*engine); }

    void applicationAvailable()
    {
        root_ = std::make_unique<QTemporaryDir>();
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, root_->path() + "/settings");
    }

private:
    std::unique_ptr<QTemporaryDir> root_;
};

} // namespace

QUICK_TEST_MAIN_WITH_SETUP(kestrove, Setup)

#include "quick_test_main.moc"
