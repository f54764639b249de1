/*
 * Drives GoogleSignIn over a SeatSession on a scripted backend and an in-memory keychain, with the
 * browser replaced by a function that records addresses. start() opens the seat session's address;
 * the attempt then ends through a returned address, an error, a cancel, a sign-out or the timeout.
 * The tests check that working, problem and the seat's state agree at that end, and that an ended
 * attempt does not sign in later. Two tests hold back the backend's answers to look at the sign-in
 * card halfway.
 */
#include "google_sign_in.h"

#include "accounts/backend.h"
#include "accounts/keychain.h"
#include "accounts/seat_session.h"
#include "fake_backend.h"
#include "links.h"
#include "sign_in_gate_model.h"
#include "test_support.h"
#include "wait_until.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace kestrove {
namespace {

using fakes::Answer;
using fakes::FakeBackend;
using Kind = SeatSession::State::Kind;

// Members are destroyed in reverse order, so google, which is given a raw pointer to the seat
// session, goes before seat does.
class GoogleSignInTest : public ::testing::Test {
protected:
    std::shared_ptr<MemoryKeychainStore> keychain = std::make_shared<MemoryKeychainStore>();
    FakeBackend backend;
    std::unique_ptr<SeatSession> seat;
    GoogleSignIn google;
    QList<QUrl> opened;
    bool opens = true;
    Links::Opener formerOpener;
    QStringList changes; // "problem" and "working", in the order they were announced

    void SetUp() override
    {
        // The store has to be in place before the seat session starts: finding no key there is
        // what brings the session to needsKey.
        test::await(Keychain::open(keychain));
        backend.script("POST", FakeBackend::authToken, Answer::json(R"({"access_token":"at-1"})"));
        backend.script("POST", FakeBackend::myKey, FakeBackend::seatKeyAnswer("seat-1"));
        backend.script("POST", FakeBackend::mySeat, FakeBackend::seatAnswer("Northside", "recorder", "Sam"));
        seat = makeSeat(Backend(backend.base(), FakeBackend::clientKey));
        google.setSeatSession(seat.get());
        // The opener is shared by the whole process, so the former one is kept for TearDown; this
        // one captures the fixture and must not outlive it.
        formerOpener = Links::setOpener([this](const QUrl& url) {
            opened.append(url);
            return opens;
        });
        // Connected after setSeatSession, so what that call announces is not recorded and each
        // test begins with an empty list.
        QObject::connect(&google, &GoogleSignIn::problemChanged, [this] { changes.append("problem"); });
        QObject::connect(&google, &GoogleSignIn::workingChanged, [this] { changes.append("working"); });
    }

    void TearDown() override
    {
        Links::setOpener(formerOpener);
        // Writes still under way are waited for before an empty store takes over, so a key from
        // this test cannot reach the next one.
        test::await(Keychain::flushed());
        test::await(Keychain::open(std::make_shared<MemoryKeychainStore>()));
    }

    std::unique_ptr<SeatSession> makeSeat(Backend over)
    {
        auto made = std::make_unique<SeatSession>(std::move(over),
            std::make_unique<QSettings>(test::dataRoot() + "/settings.ini", QSettings::IniFormat));
        test::await(made->start());
        // EXPECT rather than ASSERT, since a function that returns a value cannot use GoogleTest's
        // fatal checks.
        EXPECT_EQ(made->state().kind(), Kind::needsKey);
        return made;
    }

    // Waits until the attempt is over.
    bool ended() { return QTest::qWaitFor([this] { return !google.working(); }, 10000); }
};

TEST_F(GoogleSignInTest, StartOpensTheSeatSessionsAddressOnceWhileWorking)
{
    google.start();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].path(), "/auth/v1/authorize");
    EXPECT_TRUE(google.working());
    EXPECT_TRUE(seat->googlePending());
    // A second press during an attempt opens no second page and leaves the first attempt running.
    google.start();
    EXPECT_EQ(opened.size(), 1);
    EXPECT_TRUE(google.working());
}

TEST_F(GoogleSignInTest, TheCallbackSignsTheSeatIn)
{
    google.start();
    // deliver() is static and returns whether a waiting attempt took the link. The exchange with
    // the backend continues after it returns, hence the wait for the end.
    ASSERT_TRUE(GoogleSignIn::deliver(QUrl("kestrove://auth?code=c-1")));
    ASSERT_TRUE(ended());
    EXPECT_EQ(google.problem(), std::nullopt);
    EXPECT_EQ(seat->state().kind(), Kind::allowed);
    EXPECT_EQ(backend.requests("POST", FakeBackend::authToken).at(0).json().value("auth_code").toString(), "c-1");
}

TEST_F(GoogleSignInTest, AnAddressWinsOverAnError)
{
    google.start();
    test::await(google.cameBack(QUrl("kestrove://auth?code=c-1"), QStringLiteral("The network went away.")));
    EXPECT_FALSE(google.working());
    EXPECT_EQ(google.problem(), std::nullopt);
    EXPECT_EQ(seat->state().kind(), Kind::allowed);
}

TEST_F(GoogleSignInTest, EveryEndButACancelSetsTheProblemBeforeWorkingClears)
{
    // The text depends on what failed: nothing came back, an error came with its reason, or the
    // address carried a refusal. A refusal is shown in its own words, with "Access+denied" decoded
    // to "Access denied".
    const struct {
        const char* name;
        std::optional<QUrl> address;
        std::optional<QString> error;
        QString problem;
    } cases[] = {
        { "neither", std::nullopt, std::nullopt, "Google sign-in didn't complete." },
        { "error", std::nullopt, QStringLiteral("The network went away."),
            "Google sign-in didn't complete: The network went away." },
        { "refused by the backend", QUrl("kestrove://auth?error_description=Access+denied"), std::nullopt,
            "Access denied" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        changes.clear();
        google.start();
        ASSERT_TRUE(google.working());
        test::await(google.cameBack(c.address, c.error));
        EXPECT_FALSE(google.working());
        EXPECT_EQ(google.problem(), c.problem);
        // The end announces the problem first, then that the attempt is over.
        ASSERT_GE(changes.size(), 3);
        // Just the last two entries are compared, because start() makes announcements of its own,
        // and after a failed case it also has an old problem to clear.
        EXPECT_EQ(changes.mid(changes.size() - 2), QStringList({ "problem", "working" }));
        EXPECT_FALSE(seat->googlePending());
    }
}

TEST_F(GoogleSignInTest, StartingAgainClearsTheOldProblemAtOnce)
{
    google.start();
    test::await(google.cameBack(std::nullopt, std::nullopt));
    ASSERT_TRUE(google.problem().has_value());
    google.start();
    EXPECT_TRUE(google.working());
    EXPECT_EQ(google.problem(), std::nullopt);
}

TEST_F(GoogleSignInTest, ABrowserThatCannotOpenEndsTheAttemptWithItsText)
{
    opens = false;
    google.start();
    ASSERT_TRUE(ended());
    EXPECT_EQ(google.problem(), "Google sign-in didn't complete: no web browser could be opened.");
    EXPECT_FALSE(seat->googlePending());
}

TEST_F(GoogleSignInTest, CancelEndsSilentlyAndALaterLinkIsIgnored)
{
    google.start();
    // Emptied after start(), so the list shows what the cancel alone announces: a single "working"
    // means the problem was not touched.
    changes.clear();
    google.cancel();
    EXPECT_FALSE(google.working());
    EXPECT_EQ(google.problem(), std::nullopt);
    EXPECT_EQ(changes, QStringList { "working" });
    EXPECT_FALSE(seat->googlePending());
    // No attempt waits now: the link goes to the seat session, which has nothing pending.
    EXPECT_FALSE(GoogleSignIn::deliver(QUrl("kestrove://auth?code=c-1")));
    // With nothing pending, finishGoogle gives no error text and sends no request, so a stale link
    // stays without effect.
    EXPECT_EQ(test::await(seat->finishGoogle(QUrl("kestrove://auth?code=c-1"))), std::nullopt);
    EXPECT_EQ(seat->state().kind(), Kind::needsKey);
    EXPECT_EQ(backend.count("POST", FakeBackend::authToken), 0);
}

TEST_F(GoogleSignInTest, AnAttemptNobodyAnswersEndsByItself)
{
    google.setTimeout(20);
    google.start();
    ASSERT_TRUE(ended());
    EXPECT_EQ(google.problem(), "Google sign-in didn't complete.");
    EXPECT_FALSE(seat->googlePending());
    EXPECT_FALSE(GoogleSignIn::deliver(QUrl("kestrove://auth?code=c-1")));
}

TEST_F(GoogleSignInTest, ALinkWithATokenInsteadOfACodeLeavesTheAttemptWaiting)
{
    google.start();
    // The seat session refuses it without asking the backend, so its answer is in on return.
    ASSERT_TRUE(GoogleSignIn::deliver(QUrl("kestrove://auth#access_token=forged")));
    EXPECT_TRUE(google.working());
    EXPECT_TRUE(seat->googlePending());
    // The refused link used up neither the attempt nor the pending sign-in, so a proper code still
    // completes it.
    ASSERT_TRUE(GoogleSignIn::deliver(QUrl("kestrove://auth?code=c-1")));
    ASSERT_TRUE(ended());
    EXPECT_EQ(seat->state().kind(), Kind::allowed);
}

// Holds the backend's answers at `route` until the returned gate opens.
std::shared_ptr<test::AnswerGate> hold(FakeBackend& backend, const QString& route)
{
    // Shared by the backend's function and the test, so the gate lives as long as either needs it.
    // The function returns nothing even for the held route, which leaves the answer itself to the
    // script.
    auto gate = std::make_shared<test::AnswerGate>();
    backend.setGate([gate, route](const fakes::RecordedRequest& request) -> std::optional<Answer> {
        if (fakes::FakeHttpServer::matches(route, request.rawPath))
            gate->wait();
        return std::nullopt;
    });
    return gate;
}

// The card stays, waiting with its Cancel, while the seat session exchanges the code and checks
// the seat. A cancel, or a sign-out, there ends the sign-in for good, whenever the answers come.
TEST_F(GoogleSignInTest, TheCardWaitsForTheSeatSessionAndAnEndedSignInNeverCompletes)
{
    // Holding the token answer stops the sign-in before there is a seat to check; holding the seat
    // answer stops it one step later, when the end must also leave no key in the keychain.
    const struct {
        const char* name;
        QString held;
        bool signsOut;
    } cases[] = {
        { "cancelled during the code exchange", FakeBackend::authToken, false },
        { "cancelled while the seat is checked", FakeBackend::mySeat, false },
        { "signed out while the seat is checked", FakeBackend::mySeat, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SignInGateModel gate;
        gate.setSeatSession(seat.get());
        gate.componentComplete();
        ASSERT_EQ(gate.view(), SignInGateModel::View::card);
        const std::shared_ptr<test::AnswerGate> answers = hold(backend, c.held);
        google.start();
        // Kept as a task and awaited further down: awaiting it here would never return, as the
        // answer it needs is held until the gate opens.
        QCoro::Task<> back = google.cameBack(QUrl("kestrove://auth?code=c-1"), std::nullopt);
        ASSERT_TRUE(test::waitUntil([&] { return backend.count("POST", c.held) == 1; }));
        EXPECT_TRUE(google.working());
        EXPECT_EQ(gate.view(), SignInGateModel::View::card);
        EXPECT_FALSE(gate.waiting());

        if (c.signsOut)
            gate.signOut();
        else
            google.cancel();
        // Checked before the gate opens: ending the sign-in takes effect at once, without waiting
        // for the backend.
        EXPECT_EQ(seat->state().kind(), Kind::needsKey);
        EXPECT_EQ(gate.view(), SignInGateModel::View::card);
        answers->open();
        test::await(std::move(back));
        backend.setGate({});
        EXPECT_FALSE(google.working());
        EXPECT_EQ(google.problem(), std::nullopt);
        EXPECT_EQ(seat->state().kind(), Kind::needsKey);
        EXPECT_EQ(gate.view(), SignInGateModel::View::card);
        // The item is read after pending writes are through, or a key written late would go
        // unnoticed.
        test::await(Keychain::flushed());
        EXPECT_EQ(keychain->item(Keychain::seatKey), std::nullopt);
        // The next case waits for a count of exactly 1, which requests left from this one would
        // upset.
        backend.clearRequests();
    }
}

TEST_F(GoogleSignInTest, TheCardGivesWayToTheContentOnceTheSeatIsChecked)
{
    SignInGateModel gate;
    gate.setSeatSession(seat.get());
    gate.componentComplete();
    const std::shared_ptr<test::AnswerGate> answers = hold(backend, FakeBackend::mySeat);
    google.start();
    QCoro::Task<> back = google.cameBack(QUrl("kestrove://auth?code=c-1"), std::nullopt);
    ASSERT_TRUE(test::waitUntil([&] { return backend.count("POST", FakeBackend::mySeat) == 1; }));
    // The code has been exchanged and the session is already checking, yet the card must stay
    // until the held answer arrives.
    EXPECT_EQ(seat->state().kind(), Kind::checking);
    EXPECT_EQ(gate.view(), SignInGateModel::View::card);
    EXPECT_TRUE(google.working());
    answers->open();
    test::await(std::move(back));
    backend.setGate({});
    EXPECT_EQ(seat->state().kind(), Kind::allowed);
    EXPECT_EQ(gate.view(), SignInGateModel::View::content);
    EXPECT_FALSE(google.working());
}

TEST_F(GoogleSignInTest, WithoutABackendTheCardSaysSoBeforeAnyPress)
{
    EXPECT_TRUE(google.available());
    EXPECT_EQ(google.problemText(), "");
    auto without = makeSeat(Backend(QUrl(), QString()));
    google.setSeatSession(without.get());
    EXPECT_FALSE(google.available());
    EXPECT_EQ(google.problemText(), "This build has no backend to sign in with.");
    // Changing the session announces the problem once, although no attempt was started.
    EXPECT_EQ(changes, QStringList { "problem" });
    google.start();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_FALSE(google.working());
    EXPECT_EQ(google.problemText(), "This build has no backend to sign in with.");
    // Also lets go of `without`, which ends with this test body while google lives on in the
    // fixture.
    google.setSeatSession(seat.get());
    EXPECT_TRUE(google.available());
    EXPECT_EQ(google.problemText(), "");
}

} // namespace
} // namespace kestrove
