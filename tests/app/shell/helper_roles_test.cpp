// The roles this program plays when a test runs it again as a helper process (HelperProcess).
// Run as a test of its own it does nothing.

#include "accessible_tree.h"
#include "application.h"
#include "controller_fixture.h"
#include "data_folder_lock.h"
#include "shell_test_support.h"
#include "single_instance.h"
#include "step_gate.h"

#include "pipeline/session_queue.h"
#include "pipeline/session_worker.h"
#include "support/background.h"
#include "support/data_root.h"
#include "synthetic_input.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QQuickWindow>
#include <QSocketNotifier>
#include <QThreadPool>
#include <QTimer>
#include <QWindow>

#include <QCoro/QCoroTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>

#include <unistd.h>

namespace kestrove {
namespace {

// The quit's deadline of the application roles, shorter than the program's; a test that needs the
// quit to wait for it longer gives its seconds in KESTROVE_SHELL_HELPER_QUIT_DEADLINE.
std::chrono::seconds quitDeadline()
{
    bool given = false;
    const int seconds = qEnvironmentVariableIntValue("KESTROVE_SHELL_HELPER_QUIT_DEADLINE", &given);
    return std::chrono::seconds(given ? seconds : 4);
}

void say(const QByteArray& line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// The application's options on the fixture's fakes.
void onFakes(KestroveApp::Options& options, test::ControllerFixture& fixture)
{
    options.keychain = fixture.keychain;
    options.seatSession = fixture.seat.get();
    options.tasks = QList<StartupTasks::Entry> {};
    options.makeController = [&fixture](QObject*) { return &fixture.make(); };
}

// Runs the application in this process on the fixture's fakes, says how it ended and ends the
// process as the program does once its main returns.
[[noreturn]] void runAndEnd(ApplicationHooks hooks, test::ControllerFixture& fixture)
{
    const int code = runApplication(*qobject_cast<QGuiApplication*>(QCoreApplication::instance()), std::move(hooks));
    say("ended " + QByteArray::number(code));
    // The controller goes with the application's object, then the CRM broker with the Qt
    // application, ending a borrow still waited on; then the background pool's work ends.
    fixture.session.reset();
    fixture.crm.reset();
    backgroundPool().waitForDone();
    std::_Exit(code);
}

// Blocks until the helper's input has a line or ends.
void waitForInput()
{
    char byte = 0;
    while (::read(STDIN_FILENO, &byte, 1) > 0 && byte != '\n') {
    }
}

// Until the helper's input has something to read, with the event loop running.
QCoro::Task<> inputArrived()
{
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    test::StepGate arrived;
    QObject::connect(&input, &QSocketNotifier::activated, [&arrived] { arrived.release(); });
    co_await arrived.passed();
}

// The quit's customer step, held until the test lets it go: it says so, and then finishes the
// customers at the desk as the application does (their stints joined).
QCoro::Task<> finishCustomersOnceLetGo()
{
    say("finishing");
    co_await inputArrived();
    QPointer<SessionViewModel> session = KestroveApp::instance()->session();
    if (session)
        co_await session->finishAll();
}

// A join of a customer's stints that never ends ("joining"): a quit finishing the customer runs
// past its deadline in it.
QCoro::Task<QString> joinNeverEnding(QStringList, QString)
{
    say("joining");
    static test::StepGate never;
    co_await never.passed();
    co_return QString();
}

// A customer checked in on deal 101 by its reference and recorded in two stints (a pause between),
// still recording, with a promise, a line and a built car typed for them. With `quitKeepsIt`, what
// was typed goes on disk only when the quit begins, not as the rep types. With `typesOn`, the rep
// then types a promise over it key by key without a pause (test::promiseTypedOn), a key every
// 50 ms, until the process ends ("typing").
QCoro::Task<> seatACustomer(test::ControllerFixture& fixture, bool quitKeepsIt, bool typesOn)
{
    SessionViewModel& session = *fixture.session;
    qint64 spoken = 0;
    const auto speak = [&] {
        for (int i = 0; i < 3; ++i) {
            fixture.input->push(test::sineBuffer(4096, 48000, 0.5, 1, spoken));
            spoken += 4096;
        }
    };
    if (!session.addCustomer(QStringLiteral("b8fnsa"), false)) {
        say("no customer");
        co_return;
    }
    for (int look = 0; !session.bench().customers().front().deal; ++look) {
        if (look == 3000) {
            say("not checked in");
            co_return;
        }
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
    }
    speak();
    session.togglePause();
    session.togglePause();
    speak();
    // What the customer's changes put on disk comes before the typing.
    co_await QCoro::sleepFor(std::chrono::milliseconds(20));
    BuildState& build = *session.build();
    build.setSalesPromise(QStringLiteral("Full tank"));
    build.setWorksheetAmount(2, 80);
    build.setBuilderDeal(HubSpotDeal("202", "EF34GH - Di Ray", std::nullopt, std::nullopt, false, std::nullopt,
                             HubSpotDeal::Vehicle(QStringLiteral("Toyota"), QStringLiteral("Hilux SR5"),
                                 QStringLiteral("2019"), std::nullopt, std::nullopt, std::nullopt, std::nullopt),
                             std::nullopt),
        session.bench().currentID());
    if (quitKeepsIt) {
        if (QTimer* keeper = session.findChild<QTimer*>(QStringLiteral("keepWhatIsTyped")))
            keeper->stop();
    }
    if (typesOn) {
        auto* keys = new QTimer(&session);
        keys->setInterval(std::chrono::milliseconds(50));
        QObject::connect(keys, &QTimer::timeout, &session,
            [&build, typed = qsizetype(0)]() mutable { build.setSalesPromise(test::promiseTypedOn(++typed)); });
        keys->start();
        say("typing");
        co_return;
    }
    say("at the desk");
}

// The quit's customer step, holding the main thread for good: nothing the main thread does can end
// the process any more.
QCoro::Task<> holdTheMainThread()
{
    say("holding");
    for (;;)
        ::pause();
    co_return;
}

// The window a start shows while it waits or once it gave up: each message is said as a screen
// reader finds it ("notice: …"), and a line on the helper's input closes the window with its
// Close button, as the rep does.
class NoticeWatch {
public:
    NoticeWatch() : input_(STDIN_FILENO, QSocketNotifier::Read)
    {
        QObject::connect(&input_, &QSocketNotifier::activated, [this] {
            char bytes[64];
            if (::read(STDIN_FILENO, bytes, sizeof bytes) <= 0) {
                input_.setEnabled(false);
                return;
            }
            const std::vector<test::AccessibleNode> tree
                = notice_ ? test::accessibleTree(notice_) : std::vector<test::AccessibleNode> {};
            const test::AccessibleNode* close
                = test::findAccessible(tree, QAccessible::Button, QStringLiteral("Close"));
            QAccessibleActionInterface* actions = close ? close->face->actionInterface() : nullptr;
            if (!actions) {
                say("no notice to close");
                return;
            }
            actions->doAction(QAccessibleActionInterface::pressAction());
        });
    }

    void shown(QQuickWindow& window)
    {
        notice_ = &window;
        say("notice: "
            + test::accessibleNames(test::accessibleTree(&window), QAccessible::StaticText).join(u'|').toUtf8());
    }

private:
    QSocketNotifier input_;
    QPointer<QQuickWindow> notice_;
};

// Says how the queue's visits ended once every one has.
QCoro::Task<> reportFiling(SessionViewModel& session, test::ControllerFixture& fixture)
{
    for (;;) {
        const std::vector<QueuedSession> visits = session.queueStore().all();
        if (!visits.empty() && std::all_of(visits.begin(), visits.end(), [](const QueuedSession& visit) {
                return visit.isFinished();
            })) {
            const auto filed = std::count_if(visits.begin(), visits.end(),
                [](const QueuedSession& visit) { return visit.state == QueuedSession::State::filed; });
            say(QStringLiteral("finished %1, filed %2, notes %3")
                    .arg(visits.size())
                    .arg(filed)
                    .arg(fixture.hubspot.count("POST", fakes::FakeHubSpot::notes))
                    .toUtf8());
            co_return;
        }
        co_await QCoro::sleepFor(std::chrono::milliseconds(50));
    }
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
    if (role == u"lock" || role == u"lock-until-told") {
        // Holds the folder until killed; or until its input has a line.
        DataFolderLock lock(argument);
        if (!lock.take()) {
            say("refused: " + lock.problem().toUtf8());
            std::_Exit(3);
        }
        say("held");
        if (role == u"lock")
            QCoreApplication::exec();
        else
            waitForInput();
        std::_Exit(0);
    }
    if (role == u"application-reopened") {
        // A later start of the application on the data folder given, with fakes of its own that
        // know deal 101 and hear every visit: it says what it takes as it opens, and once every
        // visit in the queue has finished, how many filed and how many notes the CRM got. What
        // its start waits for or gave up on is said as the notice shows it; a line on its input
        // closes the notice.
        DataRoot::setPath(argument);
        NoticeWatch notice;
        test::ControllerFixture fixture;
        fixture.keychain->put("hubspot-token", "pat-1");
        fixture.hubspot.putDeal(QStringLiteral("101"), { { "dealname", "Jo Smith" }, { "hs_is_closed", "false" } });
        fixture.hearAVisit();
        ApplicationHooks hooks;
        hooks.options = [&fixture](KestroveApp::Options& options) {
            onFakes(options, fixture);
            // A start waits for a holder this long and five seconds more.
            options.quit.deadline = quitDeadline();
        };
        hooks.taking = [](const QStringList& arguments) {
            say("taking " + QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact));
        };
        hooks.windowMade = [&fixture](QQuickWindow&) { reportFiling(*KestroveApp::instance()->session(), fixture); };
        hooks.noticeShown = [&notice](QQuickWindow& window) { notice.shown(window); };
        runAndEnd(hooks, fixture);
    }
    if (role.startsWith(u"application")) {
        // The application on the data folder given, with a controller on fakes of its own, its
        // quit's deadline shortened. Its visit (deal 101) is held where the role says, and the
        // role's line is said once it is there:
        //   application: transcribing on the background pool until stopped ("transcribing");
        //   application-deaf: the same, deaf to the stop;
        //   application-held: the same, its quit then holding the main thread for good at the
        //     customers' step ("holding");
        //   application-at-desk: the same, with a customer checked in on deal 101 and recorded in
        //     two stints, what was typed for them put on disk only by the quit ("at the desk"),
        //     whom the quit finishes only once the test writes a line to the helper's input (or
        //     never, when its deadline comes first);
        //   application-at-desk-joining: the same customer, whom the quit finishes at once, their
        //     stints' join never ending ("joining");
        //   application-at-desk-typing: the same customer, what was typed for them put on disk as
        //     the rep types ("at the desk"), whom the quit finishes at once;
        //   application-at-desk-typing-on: the same customer, for whom the rep then types a promise
        //     without a pause until the process ends ("typing");
        //   application-upload: processed, its audio upload never answered ("uploading");
        //   application-borrow: processed, the CRM token it borrows to file never lent ("borrowing").
        DataRoot::setPath(argument);
        test::ControllerFixture fixture;
        const bool joining = role == u"application-at-desk-joining";
        const bool typing = role == u"application-at-desk-typing";
        const bool typesOn = role == u"application-at-desk-typing-on";
        const bool quitKeepsIt = role == u"application-at-desk";
        const bool atDesk = quitKeepsIt || joining || typing || typesOn;
        const bool held = role == u"application-held";
        if (role == u"application" || role == u"application-deaf" || atDesk || held) {
            fixture.processorSpeech.transcriber->block(role != u"application-deaf");
            QObject::connect(fixture.processorSpeech.transcriber.get(), &test::ScriptedTranscriber::called,
                [] { say("transcribing"); });
        } else {
            fixture.hearAVisit();
            fixture.hubspot.putDeal(QStringLiteral("101"), { { "dealname", "Jo Smith" }, { "hs_is_closed", "false" } });
        }
        if (atDesk) {
            // Recorded now: a filed visit recorded long ago leaves the queue at the next start.
            fixture.now = QDateTime::currentDateTime();
            const QJsonObject deal { { "dealname", "B8FNSA - Jo Citizen" }, { "hs_is_closed", "false" } };
            fixture.hubspot.script("POST", fakes::FakeHubSpot::dealSearch,
                fakes::FakeHubSpot::searchAnswer({ fakes::FakeHubSpot::record(QStringLiteral("101"), deal) }));
            fixture.hubspot.putDeal(QStringLiteral("101"), deal);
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
        // Whether the quit has left the event loop: a window that goes after that goes with the
        // application, not with the quit.
        auto left = std::make_shared<bool>(false);
        ApplicationHooks hooks;
        if (joining)
            fixture.join = joinNeverEnding;
        hooks.options = [&fixture, quitKeepsIt, held, left](KestroveApp::Options& options) {
            onFakes(options, fixture);
            options.quit.deadline = quitDeadline();
            options.quit.leave = [leave = options.quit.leave, left] {
                *left = true;
                leave();
            };
            if (quitKeepsIt)
                options.quit.finishCustomers = finishCustomersOnceLetGo;
            if (held)
                options.quit.finishCustomers = holdTheMainThread;
        };
        hooks.windowMade = [&fixture, atDesk, quitKeepsIt, typesOn, left](QQuickWindow& window) {
            SessionViewModel* session = KestroveApp::instance()->session();
            // Said when the window goes while the quit still runs; "while working" when the visit
            // is still being worked on then.
            QObject::connect(&window, &QWindow::visibleChanged, session, [session, left](bool visible) {
                if (!visible && !*left)
                    say(session->worker().isDraining() ? "window gone while working" : "window gone");
            });
            if (atDesk)
                seatACustomer(fixture, quitKeepsIt, typesOn);
        };
        runAndEnd(hooks, fixture);
    }
    FAIL() << "unknown helper role " << role.toStdString();
}

} // namespace
} // namespace kestrove
