// The roles this program plays when a test runs it again as a helper process (HelperProcess).
// Run as a test of its own it does nothing.

#include "application.h"
#include "controller_fixture.h"
#include "data_folder_lock.h"
#include "single_instance.h"

#include "support/background.h"
#include "support/data_root.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QThreadPool>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <cstdio>

namespace kestrove {
namespace {

void say(const QByteArray& line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

TEST(ShellHelper, Run)
{
    const QString role = qEnvironmentVariable("KESTROVE_SHELL_HELPER");
    if (role.isEmpty())
        GTEST_SKIP() << "only run as a helper process";
    const QString argument = qEnvironmentVariable("KESTROVE_SHELL_HELPER_ARGUMENT");

    if (role == u"instance") {
        // Claims the socket; as the instance, reports what later starts hand over, until killed.
        const QStringList handOver
            = qEnvironmentVariable("KESTROVE_SHELL_HELPER_HAND_OVER").split(u'\n', Qt::SkipEmptyParts);
        SingleInstance instance(argument);
        switch (instance.claim(handOver)) {
        case SingleInstance::Outcome::handedOff:
            say("handed off");
            std::_Exit(0);
        case SingleInstance::Outcome::failed:
            say("failed: " + instance.problem().toUtf8());
            std::_Exit(3);
        case SingleInstance::Outcome::first:
            break;
        }
        QObject::connect(&instance, &SingleInstance::received, [](const QStringList& arguments) {
            say("received " + QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact));
        });
        say("first");
        QCoreApplication::exec();
        std::_Exit(0);
    }
    if (role == u"lock") {
        DataFolderLock lock(argument);
        if (!lock.take()) {
            say("refused: " + lock.problem().toUtf8());
            std::_Exit(3);
        }
        say("held");
        QCoreApplication::exec();
        std::_Exit(0);
    }
    if (role == u"application" || role == u"application-deaf") {
        // The application on the data folder given, with a controller on fakes of its own: its
        // processor transcribes on the background pool until stopped (or, deaf, never), and says so.
        DataRoot::setPath(argument);
        test::ControllerFixture fixture;
        fixture.keychain->put("hubspot-token", "pat-1");
        fixture.processorSpeech.transcriber->block(role == u"application");
        QObject::connect(fixture.processorSpeech.transcriber.get(), &test::ScriptedTranscriber::called,
            [] { say("transcribing"); });
        ApplicationHooks hooks;
        hooks.options = [&fixture](KestroveApp::Options& options) {
            options.keychain = fixture.keychain;
            options.seatSession = fixture.seat.get();
            options.tasks = QList<StartupTasks::Entry> {};
            options.makeController = [&fixture](QObject*) { return &fixture.make(); };
        };
        hooks.windowMade = [](QQuickWindow&) { KestroveApp::instance()->session(); };
        const int code = runApplication(*qobject_cast<QGuiApplication*>(QCoreApplication::instance()), hooks);
        say("ended " + QByteArray::number(code));
        // As the program's application object does when its main returns.
        backgroundPool().waitForDone();
        std::_Exit(code);
    }
    FAIL() << "unknown helper role " << role.toStdString();
}

} // namespace
} // namespace kestrove
