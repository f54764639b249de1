// Shared main of every test executable: fixed zone and locale, a Qt application for event loops
// and coroutines, and a fresh temporary data root for each test so no test touches real folders.
// Built with KESTROVE_TEST_GUI for the application's tests: a GUI application with the QML modules.

#include "support/data_root.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QLocale>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>

#ifdef KESTROVE_TEST_GUI
#include "app_modules.h"

#include <QGuiApplication>

#include <dlfcn.h>
#include <link.h>

#include <string_view>
#endif

namespace kestrove::test {
namespace {

std::unique_ptr<QTemporaryDir>& currentRoot()
{
    static std::unique_ptr<QTemporaryDir> root;
    return root;
}

class FreshDataRoot : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override
    {
        currentRoot() = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(currentRoot()->isValid());
        DataRoot::setPath(currentRoot()->path());
        // User defaults too live in the throw-away root.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, currentRoot()->path() + "/settings");
    }
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        DataRoot::setPath(QStringLiteral("/nonexistent/kestrove-test-root-is-per-test"));
        currentRoot().reset();
    }
};

} // namespace

#ifdef KESTROVE_TEST_GUI
// The software OpenGL driver of a test on a virtual display is unloaded when the display closes at
// exit, before the leak checker looks, and its one-time allocations then show as leaks of an
// unknown module. Kept loaded, they are named, and the suppressions below cover them.
void keepDriversLoaded()
{
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            const std::string_view name = info->dlpi_name ? info->dlpi_name : "";
            if (name.find("_dri.so") != std::string_view::npos || name.find("libLLVM") != std::string_view::npos)
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}
#endif

QString dataRoot()
{
    return currentRoot() ? currentRoot()->path() : QString();
}

QString inRoot(const QString& name)
{
    return QDir(dataRoot()).filePath(name);
}

} // namespace kestrove::test

int main(int argc, char** argv)
{
    setenv("TZ", "Australia/Brisbane", 1);
    tzset();
    // Off screen unless the test runs on a display of its own (tests/support/on_display).
    const char* platform = getenv("KESTROVE_TEST_PLATFORM");
    setenv("QT_QPA_PLATFORM", platform && *platform ? platform : "offscreen", 1);
    // Standard locations (documents, downloads, settings) point into a throw-away home as well.
    QStandardPaths::setTestModeEnabled(true);
#ifdef KESTROVE_TEST_GUI
    kestrove::linkApplicationModules();
    QGuiApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    QLocale::setDefault(QLocale(QLocale::English, QLocale::Australia));

    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new kestrove::test::FreshDataRoot);
#ifdef KESTROVE_TEST_GUI
    const int failed = RUN_ALL_TESTS();
    kestrove::test::keepDriversLoaded();
    return failed;
#else
    return RUN_ALL_TESTS();
#endif
}

// Options the sanitizers read at start-up in every test binary (here, so the linker always keeps them).
extern "C" {

const char* __asan_default_options()
{
    return "detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1";
}

const char* __ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}

// One-time allocations made by system libraries and never freed by design.
const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\n"
           "leak:libglib-2.0\n"
           // the session bus connection the desktop's colour scheme is read over
           "leak:libdbus-1\n"
           // the software OpenGL driver of renders on a virtual display
           "leak:swrast_dri.so\n"
           "leak:libLLVM\n";
}
}
