#include "google_sign_in.h"
#include "helper_process.h"
#include "kestrove_app.h"
#include "links.h"
#include "shell_test_support.h"
#include "single_instance.h"

#include "accounts/keychain.h"
#include "accounts/seat_session.h"
#include "fake_backend.h"
#include "test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QSettings>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <memory>

namespace kestrove {
namespace {

using fakes::Answer;
using fakes::FakeBackend;
using Kind = SeatSession::State::Kind;

class SingleInstanceTest : public ::testing::Test {
protected:
    QString runtime = test::runtimeFolder(test::dataRoot());
    QString socket = QDir(runtime).filePath(QStringLiteral("com.kestrove.Kestrove.socket"));
    std::shared_ptr<MemoryKeychainStore> keychain = std::make_shared<MemoryKeychainStore>();
    FakeBackend backend;
    std::unique_ptr<SeatSession> seat;
    std::unique_ptr<KestroveApp> app;

    void SetUp() override
    {
        test::await(Keychain::open(keychain));
        seat = std::make_unique<SeatSession>(Backend(backend.base(), FakeBackend::clientKey),
            std::make_unique<QSettings>(test::dataRoot() + QStringLiteral("/settings.ini"), QSettings::IniFormat));
        test::await(seat->start()); // no seat key: signed out
        KestroveApp::Options options;
        options.keychain = keychain;
        options.seatSession = seat.get();
        options.tasks = QList<StartupTasks::Entry> {};
        app = std::make_unique<KestroveApp>(options);
    }

    void TearDown() override
    {
        app.reset();
        test::await(Keychain::flushed());
    }

    // A second start of the real program, handing over `arguments`; gives its exit code.
    int secondStart(const QStringList& arguments)
    {
        QProcess second;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        second.setProcessEnvironment(environment);
        second.setProcessChannelMode(QProcess::ForwardedChannels);
        second.start(test::kestroveProgram(), arguments);
        // The first answers on this thread's event loop, so it must keep turning meanwhile.
        if (!test::waitUntil([&] { return second.state() == QProcess::NotRunning; }))
            return -1;
        return second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -1;
    }
};

TEST_F(SingleInstanceTest, ASecondStartHandsTheSignInLinkToTheFirstAndLeaves)
{
    SingleInstance first(socket);
    ASSERT_EQ(first.claim({}), SingleInstance::Outcome::first) << first.problem().toStdString();
    QObject::connect(&first, &SingleInstance::received, app.get(), &KestroveApp::takeFromLaterStart);
    int raised = 0;
    QObject::connect(app.get(), &KestroveApp::raiseRequested, [&] { ++raised; });

    backend.script("POST", FakeBackend::authToken, Answer::json(R"({"access_token":"google-access"})"));
    backend.script("POST", FakeBackend::myKey, FakeBackend::seatKeyAnswer(QStringLiteral("seat-7")));
    backend.script("POST", FakeBackend::mySeat, FakeBackend::seatAnswer("Northside Motors", "manager", "Sam"));
    const std::optional<QUrl> google = seat->googleURL(); // the sign-in the button starts
    ASSERT_TRUE(google);

    EXPECT_EQ(secondStart({ QStringLiteral("kestrove://auth?code=one-time-code") }), 0);
    ASSERT_TRUE(test::waitUntil([&] { return seat->state().kind() == Kind::allowed; }));
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(seat->state().holder()->workspace, QStringLiteral("Northside Motors"));
    EXPECT_EQ(Keychain::get(Keychain::seatKey), QStringLiteral("seat-7"));
    // The code went to the backend with the verifier of the pending sign-in.
    const auto exchanges = backend.requests("POST", FakeBackend::authToken);
    ASSERT_EQ(exchanges.size(), 1u);
    EXPECT_EQ(exchanges[0].json().value("auth_code").toString(), QStringLiteral("one-time-code"));
    const QString challenge = QUrlQuery(*google).queryItemValue(QStringLiteral("code_challenge"));
    EXPECT_EQ(SeatSession::codeChallenge(exchanges[0].json().value("code_verifier").toString()), challenge);
}

TEST_F(SingleInstanceTest, ALinkWhileNoSignInIsPendingChangesNothing)
{
    SingleInstance first(socket);
    ASSERT_EQ(first.claim({}), SingleInstance::Outcome::first);
    QStringList handed;
    QObject::connect(&first, &SingleInstance::received, [&](const QStringList& arguments) {
        handed = arguments;
        app->takeFromLaterStart(arguments);
    });
    backend.script("POST", FakeBackend::authToken, Answer::json(R"({"access_token":"google-access"})"));

    EXPECT_EQ(secondStart({ QStringLiteral("kestrove://auth?code=forged"), QStringLiteral("--other") }), 0);
    EXPECT_EQ(handed, QStringList({ "kestrove://auth?code=forged", "--other" }));
    EXPECT_EQ(seat->state().kind(), Kind::needsKey);
    EXPECT_EQ(backend.count("POST", FakeBackend::authToken), 0);
}

TEST_F(SingleInstanceTest, TheLinkFinishesTheAttemptOfTheWaitingSignInCard)
{
    SingleInstance first(socket);
    ASSERT_EQ(first.claim({}), SingleInstance::Outcome::first);
    QObject::connect(&first, &SingleInstance::received, app.get(), &KestroveApp::takeFromLaterStart);
    backend.script("POST", FakeBackend::authToken, Answer::json(R"({"access_token":"google-access"})"));
    backend.script("POST", FakeBackend::myKey, FakeBackend::seatKeyAnswer(QStringLiteral("seat-7")));
    backend.script("POST", FakeBackend::mySeat, FakeBackend::seatAnswer("Northside Motors", "manager", "Sam"));
    GoogleSignIn google;
    google.setSeatSession(seat.get());
    QList<QUrl> opened;
    const Links::Opener former = Links::setOpener([&](const QUrl& url) {
        opened.append(url);
        return true;
    });
    google.start();
    Links::setOpener(former);
    ASSERT_EQ(opened.size(), 1);
    ASSERT_TRUE(google.working());

    EXPECT_EQ(secondStart({ QStringLiteral("kestrove://auth?code=one-time-code") }), 0);
    ASSERT_TRUE(test::waitUntil([&] { return !google.working(); }));
    EXPECT_EQ(google.problem(), std::nullopt);
    EXPECT_EQ(seat->state().kind(), Kind::allowed);
}

TEST_F(SingleInstanceTest, AnOversizedLinkIsNotTaken)
{
    backend.script("POST", FakeBackend::authToken, Answer::json(R"({"access_token":"google-access"})"));
    ASSERT_TRUE(seat->googleURL());
    const QString code(KestroveApp::maximumCallback, u'c');
    app->take({ QStringLiteral("kestrove://auth?code=") + code });
    EXPECT_TRUE(seat->googlePending());
    EXPECT_EQ(backend.count("POST", FakeBackend::authToken), 0);
}

TEST_F(SingleInstanceTest, TheNextStartAfterAKilledInstanceBecomesTheInstance)
{
    test::HelperProcess killed(QStringLiteral("instance"), socket);
    ASSERT_TRUE(killed.start());
    ASSERT_TRUE(killed.waitForLine(QStringLiteral("first")));
    killed.kill();
    ASSERT_TRUE(QFileInfo::exists(socket)) << "a killed instance leaves its socket behind";

    SingleInstance next(socket);
    ASSERT_EQ(next.claim({}), SingleInstance::Outcome::first) << next.problem().toStdString();
    QStringList handed;
    QObject::connect(&next, &SingleInstance::received, [&](const QStringList& arguments) { handed = arguments; });
    EXPECT_EQ(secondStart({ QStringLiteral("hello") }), 0);
    EXPECT_EQ(handed, QStringList { "hello" });
}

TEST_F(SingleInstanceTest, TwoStartsAtOnceEndWithOneListenerAndOneHandOver)
{
    for (int round = 0; round < 3; ++round) {
        const QString path = QDir(runtime).filePath(QStringLiteral("race-%1.socket").arg(round));
        test::HelperProcess a(QStringLiteral("instance"), path, { QStringLiteral("from-a") });
        test::HelperProcess b(QStringLiteral("instance"), path, { QStringLiteral("from-b") });
        ASSERT_TRUE(a.start());
        ASSERT_TRUE(b.start());
        // Whichever listens receives the other's arguments; the other leaves with 0.
        const auto settle = [&](test::HelperProcess& listener, test::HelperProcess& other, const char* from) {
            EXPECT_EQ(other.waitForExit(), 0) << "round " << round;
            EXPECT_TRUE(listener.waitForLine(QStringLiteral("received [\"%1\"]").arg(QLatin1String(from))))
                << "round " << round;
        };
        ASSERT_TRUE(test::waitUntil([&] {
            return !a.linesStartingWith("first").isEmpty() || !b.linesStartingWith("first").isEmpty()
                || a.process().state() == QProcess::NotRunning || b.process().state() == QProcess::NotRunning;
        }));
        if (a.process().state() == QProcess::NotRunning || !b.linesStartingWith("first").isEmpty())
            settle(b, a, "from-a");
        else
            settle(a, b, "from-b");
        EXPECT_TRUE(a.linesStartingWith("failed").isEmpty());
        EXPECT_TRUE(b.linesStartingWith("failed").isEmpty());
    }
}

} // namespace
} // namespace kestrove
