// The roles this program plays when a test runs it again as a helper process (HelperProcess).
// Run as a test of its own it does nothing.

#include "application.h"
#include "controller_fixture.h"
#include "data_folder_lock.h"
#include "single_instance.h"

#include "support/data_root.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QThreadPool>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <memory>

namespace kestrove {
namespace {

// The quit's deadline of the application roles, shorter than the program's.
constexpr std::chrono::seconds quitDeadline { 4 };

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
    if (role.startsWith(u"application")) {
        // The application on the data folder given, with a controller on fakes of its own, its
        // quit's deadline shortened. Its visit (deal 101) is held where the role says, and the
        // role's line is said once it is there:
        //   application: transcribing on the thread pool until stopped ("transcribing");
        //   application-deaf: the same, deaf to the stop;
        //   application-upload: processed, its audio upload never answered ("uploading");
        //   application-borrow: processed, the CRM token it borrows to file never lent ("borrowing").
        DataRoot::setPath(argument);
        test::ControllerFixture fixture;
        if (role == u"application" || role == u"application-deaf") {
            fixture.processorSpeech.transcriber->block(role == u"application");
            QObject::connect(fixture.processorSpeech.transcriber.get(), &test::ScriptedTranscriber::called,
                [] { say("transcribing"); });
        } else {
            fixture.hearAVisit();
            fixture.hubspot.putDeal(QStringLiteral("101"), { { "dealname", "Jo Smith" }, { "hs_is_closed", "false" } });
        }
        const fakes::Answer never = fakes::Answer::dropped().after(std::chrono::minutes(10));
        if (role == u"application-borrow") {
            // The seat's key borrows the token; the seat itself is never settled, so the key stays.
            fixture.keychain->put("seat-key", "seat-key-1");
            fixture.backend.script("POST", fakes::FakeBackend::mySeat, never);
            // The first token (for the customer's name) lasts too little to be lent again.
            auto lent = std::make_shared<std::atomic<int>>(0);
            fixture.backend.handle("POST", fakes::FakeBackend::hubspotToken, [lent, never](const fakes::RecordedRequest&) {
                if ((*lent)++ == 0)
                    return fakes::FakeBackend::tokenAnswer(QStringLiteral("pat-1"),
                        QDateTime::currentDateTimeUtc().addSecs(60).toString(Qt::ISODate));
                say("borrowing");
                return never;
            });
        } else {
            fixture.keychain->put("hubspot-token", "pat-1");
        }
        if (role == u"application-upload") {
            fixture.hubspot.handle("POST", fakes::FakeHubSpot::files, [never](const fakes::RecordedRequest&) {
                say("uploading");
                return never;
            });
        }
        ApplicationHooks hooks;
        hooks.options = [&fixture](KestroveApp::Options& options) {
            options.keychain = fixture.keychain;
            options.seatSession = fixture.seat.get();
            options.tasks = QList<StartupTasks::Entry> {};
            options.makeController = [&fixture](QObject*) { return &fixture.make(); };
            options.quit.deadline = quitDeadline;
        };
        hooks.windowMade = [](QQuickWindow&) { KestroveApp::instance()->session(); };
        const int code = runApplication(*qobject_cast<QGuiApplication*>(QCoreApplication::instance()), hooks);
        say("ended " + QByteArray::number(code));
        // As the program goes on once its main returns: the controller goes with the application's
        // object, then the CRM broker with the Qt application, ending a borrow still waited on.
        fixture.session.reset();
        fixture.crm.reset();
        QThreadPool::globalInstance()->waitForDone();
        std::_Exit(code);
    }
    FAIL() << "unknown helper role " << role.toStdString();
}

} // namespace
} // namespace kestrove
