/*
 * Drives a SeatSession through sign-in, start, refresh and sign-out, and checks its state, what it
 * leaves in the keychain and settings, and which requests reach the backend. The plain tests cover
 * the parsing of tiers, holders and callbacks. The fixture tests script the backend's answers
 * first, then act on the session and await the task. A browser sign-in runs from googleURL() to
 * finishGoogle(), which exchanges the code for a token, the token for a seat key and the key for
 * the holder. Sessions made by the fixture share its clock, settings, keychain and list of
 * recorded states, so a later session stands for a later run of the program.
 */
#include "accounts/seat_session.h"
#include "accounts_test_support.h"
#include "support/stored_json.h"
#include "wait_until.h"

#include <QTimeZone>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <algorithm>

using namespace kestrove;
using fakes::Answer;
using fakes::FakeBackend;
using Kind = SeatSession::State::Kind;
using Tier = SeatSession::Tier;

namespace {

const QString noHandBack = "Google signed you in but didn't hand the session back.";
// Both browser sign-in and a check at start expect this wording. Sign-in with an emailed code
// expects the one below.
const QString noSeatForAccount = "There is no seat for that account. Ask your manager to add you.";
const QString noSeatForEmail = "There is no seat for that email. Ask your manager to add you.";

// The backend's form of sam(), so the two must change together. It differs from the stored form:
// the owner id has another field name, and the plan "Manager" is read whatever its case.
const char* fullSeat = R"({"found":true,"name":"Sam Smith","email":"sam@example.com","workspace":"Northside Motors",
    "hubspot_owner_id":"4411","plan":"Manager"})";

SeatSession::Holder sam()
{
    return { "Sam Smith", "sam@example.com", "Northside Motors", "4411", Tier::manager };
}

// Differs from sam() in every field, so a test can tell the holder shown from the cache from the
// one the backend sent.
SeatSession::Holder cachedSam()
{
    return { "Sam", std::nullopt, "Northside", std::nullopt, Tier::recorder };
}

} // namespace

namespace kestrove {
// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of
// State. With it a failed comparison prints the kind and the holder in readable form.
void PrintTo(const SeatSession::State& state, std::ostream* out)
{
    // Indexed by the numeric value of the kind, so the names must keep the order of the enum. A
    // new kind needs a name here, or the lookup reads past the end.
    static const char* const kinds[] = { "unknown", "needsKey", "checking", "allowed" };
    *out << kinds[static_cast<int>(state.kind())];
    if (state.holder())
        *out << "(" << StoredJson::serialize(state.holder()->toJson()).toStdString() << ")";
}
} // namespace kestrove

class SeatSessionTest : public test::AccountsTest {
protected:
    // The sessions read this through a lambda at each look at the clock, so a test makes time pass
    // by assigning to it.
    QDateTime now { QDate(2024, 5, 1), QTime(10, 0), QTimeZone::utc() };
    std::unique_ptr<SeatSession> session;
    // Every state announced since the last clear(), in order. All sessions from makeSession()
    // append here, not just the one in the session field.
    std::vector<SeatSession::State> states;
    int afterSignIn = 0;

    void SetUp() override
    {
        AccountsTest::SetUp();
        session = makeSession(client());
        // The default answer to a code exchange. One scripted answer serves repeated requests, and
        // a test that needs another scripts the same path again.
        backend.script("POST", FakeBackend::authToken, Answer::json(R"({"access_token":"at-1"})"));
    }

    std::unique_ptr<SeatSession> makeSession(Backend over)
    {
        // The clock, the hook and the connection below all hold the fixture's this pointer, so a
        // session must not outlive the fixture.
        auto made = std::make_unique<SeatSession>(std::move(over), settings(), [this] { return now; });
        made->setAfterSignIn([this]() -> QCoro::Task<> {
            ++afterSignIn;
            co_return;
        });
        // Connected before the session is handed out, so a test sees the states from start()
        // onwards.
        QObject::connect(made.get(), &SeatSession::stateChanged,
            [this](const SeatSession::State& state) { states.push_back(state); });
        return made;
    }

    // Signed out, as after a start without a seat key.
    void signedOut()
    {
        // Without a stored key start() settles on needsKey without a request. Clearing the list
        // afterwards lets a test compare states with just the changes its own steps cause.
        test::await(session->start());
        ASSERT_EQ(session->state(), SeatSession::State::needsKey());
        states.clear();
    }

    // Gives the text to show the user, or nothing. Nothing means either a completed sign-in or a
    // callback that was ignored, so a test has to look at the state or the requests too.
    std::optional<QString> finish(const QString& callback)
    {
        return test::await(session->finishGoogle(QUrl(callback)));
    }
    // A browser sign-in whose code the backend exchanges for the access token "at-1".
    std::optional<QString> signInWithGoogle(const QString& callback = "kestrove://auth?code=c-1")
    {
        // googleURL() is what makes a sign-in pending; without it finishGoogle() would ignore the
        // callback. EXPECT is used because ASSERT can't return from a function that gives a value.
        EXPECT_TRUE(session->googleURL().has_value());
        return finish(callback);
    }

    // Answers the two requests that follow the token exchange: the seat key, then the holder.
    // Several tests call this even though they expect no such request, so that one sent by mistake
    // would succeed and show up.
    void seatFound(const char* seat = fullSeat)
    {
        backend.script("POST", FakeBackend::myKey, FakeBackend::seatKeyAnswer("seat-1"));
        backend.script("POST", FakeBackend::mySeat, Answer::json(seat));
    }
    // A seat key and a cached holder left by an earlier run that signed in.
    void leftByEarlierRun(const std::optional<QByteArray>& cache)
    {
        keychain->put(Keychain::seatKey, "seat-1");
        // The key was put straight into the store behind Keychain, so the store has to be read
        // again before a session can find it.
        test::await(Keychain::open(keychain));
        QSettings settings(settingsFile(), QSettings::IniFormat);
        // A sign-out earlier in the same test can leave this setting behind, and it would
        // contradict a run that ended signed in.
        settings.remove(SeatSession::signedOutSetting);
        // Without a cache nothing is written, but a holder already in the file stays. A test that
        // needs none must clear the settings first.
        if (cache)
            settings.setValue(SeatSession::holderSetting, *cache);
    }

    std::optional<QString> storedKey()
    {
        // Keychain writes finish later than the call that asks for them, so the store is read only
        // once they are through. This looks at the store itself, not at what Keychain::get() would
        // hand out; the two can differ after a refused removal.
        test::await(Keychain::flushed());
        return keychain->item(Keychain::seatKey);
    }
    std::optional<SeatSession::Holder> storedHolder() const
    {
        // Opens the file anew to see what a later run would see. A stored holder that can't be
        // read makes fromJson() throw, which fails the test instead of passing for "nothing
        // stored".
        const QVariant stored = QSettings(settingsFile(), QSettings::IniFormat).value(SeatSession::holderSetting);
        if (!stored.isValid())
            return std::nullopt;
        return SeatSession::Holder::fromJson(StoredJson::parseObject(stored.toByteArray()));
    }
};

TEST(SeatTier, ReadsBackendTextsAndKeepsItsOrder)
{
    // Case is ignored but spaces are not trimmed: "MANAGER" gives manager, while " manager"
    // matches no tier. Text that is unknown, empty or absent falls to recorder, the lowest tier,
    // so an odd reply never raises what a seat may do.
    const std::vector<std::pair<std::optional<QString>, Tier>> cases {
        { "recorder", Tier::recorder },
        { "bridgetop", Tier::bridgetop },
        { "MANAGER", Tier::manager },
        { "Bridgetop", Tier::bridgetop },
        { " manager", Tier::recorder },
        { "boss", Tier::recorder },
        { "", Tier::recorder },
        { std::nullopt, Tier::recorder },
    };
    for (const auto& [text, tier] : cases) {
        SCOPED_TRACE(text.value_or("(none)").toStdString());
        EXPECT_EQ(SeatSession::Holder::tier(text), tier);
    }
    // The raw form is exact, unlike tier(): a capital letter is enough to give no tier at all.
    EXPECT_EQ(SeatSession::Holder::tierFromRaw("Manager"), std::nullopt);
    EXPECT_EQ(SeatSession::Holder::tierFromRaw("bridgetop"), Tier::bridgetop);
    // Tiers are compared by order, so moving an enumerator would change which seats pass a check
    // for a minimum tier.
    EXPECT_LT(Tier::recorder, Tier::bridgetop);
    EXPECT_LT(Tier::bridgetop, Tier::manager);
}

TEST(SeatHolder, StoredFormUsesTheFieldNames)
{
    // These names are what earlier runs have left in the settings. Renaming one makes the stored
    // holders of existing users unreadable or incomplete.
    const QJsonObject stored = sam().toJson();
    EXPECT_EQ(stored, test::props(R"({"name":"Sam Smith","email":"sam@example.com","workspace":"Northside Motors",
        "hubSpotOwnerID":"4411","plan":"manager"})"));
    EXPECT_EQ(SeatSession::Holder::fromJson(stored), sam());

    // Name, email and owner id may be missing; they come back empty and are left out again when
    // written, not stored as null.
    const SeatSession::Holder bare = SeatSession::Holder::fromJson(test::props(R"({"workspace":"W","plan":"bridgetop"})"));
    EXPECT_EQ(bare, (SeatSession::Holder { std::nullopt, std::nullopt, "W", std::nullopt, Tier::bridgetop }));
    EXPECT_EQ(bare.toJson(), test::props(R"({"workspace":"W","plan":"bridgetop"})"));

    // Workspace and plan are required, with the right type. "Manager" fails here although the
    // backend may send it, because the stored plan has to be in the exact form that toJson()
    // writes.
    for (const char* broken : { R"({"plan":"manager"})", R"({"workspace":"W"})", R"({"workspace":"W","plan":"Manager"})",
             R"({"workspace":7,"plan":"manager"})" }) {
        SCOPED_TRACE(broken);
        EXPECT_THROW(SeatSession::Holder::fromJson(test::props(broken)), StoredJson::FormatError);
    }
}

TEST(SignInCallback, CollectsFragmentThenQueryParameters)
{
    using Map = QMap<QString, QString>;
    // Later values replace earlier ones and the query is read after the fragment. So x=1&x=2 gives
    // 2, and a code in the query wins over a code in the fragment.
    const std::vector<std::pair<const char*, Map>> cases {
        { "kestrove://auth#access_token=abc&token_type=bearer", { { "access_token", "abc" }, { "token_type", "bearer" } } },
        // no "=", nothing after or before it: skipped; a second "=" belongs to the value
        { "kestrove://auth#a&b=&=c&&d=1=2", { { "d", "1=2" } } },
        { "kestrove://auth#e=%41%20b%C3%A9", { { "e", "A bé" } } },
        // not valid percent-encoding, or not UTF-8: the value as it came
        { "kestrove://auth#e=100%", { { "e", "100%" } } },
        { "kestrove://auth#e=%FF", { { "e", "%FF" } } },
        { "kestrove://auth#x=1&x=2", { { "x", "2" } } },
        { "kestrove://auth?code=from-query#code=from-fragment", { { "code", "from-query" } } },
        // "+" stays a "+"; a query item without a value is skipped, an empty value is kept
        { "kestrove://auth?error_description=Access+denied%21&flag&empty=", { { "error_description", "Access+denied!" }, { "empty", "" } } },
        { "kestrove://auth", {} },
    };
    for (const auto& [callback, expected] : cases) {
        SCOPED_TRACE(callback);
        EXPECT_EQ(SeatSession::callbackParameters(QUrl(callback)), expected);
    }
}

// A fixed pair is needed because the sign-in test below compares codeChallenge() with its own
// result, and would still pass if the method itself changed.
TEST(SignInCallback, CodeChallengeIsTheS256OfTheVerifier)
{
    // SHA-256 of the verifier's bytes, base64url without padding (worked out with another tool).
    EXPECT_EQ(SeatSession::codeChallenge("dBjftJeZ4CVP-mJ92K9qhYIl2FYTlkrC2sZp5dHqJ5o"),
        "tTMGUR--R0lB9cLmC4oHBWaq6-cqoejVksL0CzawA2Y");
}

TEST_F(SeatSessionTest, GoogleAddressCarriesAFreshChallenge)
{
    // The address is built locally, even before start(), and no request is sent. The call alone
    // makes the sign-in pending.
    const std::optional<QUrl> first = session->googleURL();
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->path(), "/auth/v1/authorize");
    EXPECT_EQ(first->host(), backend.base().host());
    const QUrlQuery query(*first);
    const auto items = query.queryItems(QUrl::FullyDecoded);
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0], (QPair<QString, QString> { "provider", "google" }));
    EXPECT_EQ(items[1], (QPair<QString, QString> { "redirect_to", "kestrove://auth" }));
    EXPECT_EQ(items[2].first, "code_challenge");
    EXPECT_EQ(items[2].second.size(), 43); // base64url of 32 bytes, no padding
    EXPECT_EQ(items[3], (QPair<QString, QString> { "code_challenge_method", "s256" }));
    EXPECT_TRUE(session->googlePending());

    // A second call makes a new verifier, so the challenge differs from the first.
    const std::optional<QUrl> second = session->googleURL();
    EXPECT_NE(QUrlQuery(*second).queryItemValue("code_challenge"), items[2].second);
    EXPECT_EQ(backend.requests().size(), 0u);
}

TEST_F(SeatSessionTest, GoogleSignInWithACodeStoresTheSeat)
{
    signedOut();
    // Recorder is the floor: has() grants it even when nobody is signed in, and refuses the tiers
    // above it.
    EXPECT_TRUE(session->has(Tier::recorder));
    EXPECT_FALSE(session->has(Tier::bridgetop));

    // Kept from the address so that the verifier sent later can be checked against it.
    const QString challenge = QUrlQuery(*session->googleURL()).queryItemValue("code_challenge");
    backend.script("POST", FakeBackend::authToken, Answer::json(R"({"access_token":"at-1","refresh_token":"r"})"));
    seatFound();

    EXPECT_EQ(finish("kestrove://auth?code=c-42"), std::nullopt);
    EXPECT_EQ(session->state(), SeatSession::State::allowed(sam()));
    // One change to checking covers all three requests; there is no state in between for the token
    // or the key.
    EXPECT_EQ(states, (std::vector { SeatSession::State::checking(), SeatSession::State::allowed(sam()) }));
    EXPECT_TRUE(session->has(Tier::manager));
    EXPECT_EQ(afterSignIn, 1);
    EXPECT_EQ(storedKey(), "seat-1");
    EXPECT_EQ(storedHolder(), sam());
    EXPECT_FALSE(session->googlePending());

    const auto sent = backend.requests();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].rawPath, "/auth/v1/token");
    EXPECT_EQ(sent[0].queryValue("grant_type"), "pkce");
    EXPECT_EQ(sent[0].json().keys(), QStringList({ "auth_code", "code_verifier" }));
    EXPECT_EQ(sent[0].json()["auth_code"], "c-42");
    // The verifier sent with the code must be the one behind the challenge in the browser address,
    // or the exchange would be refused.
    EXPECT_EQ(SeatSession::codeChallenge(sent[0].json()["code_verifier"].toString()), challenge);
    EXPECT_EQ(sent[1].rawPath, "/rest/v1/rpc/my_key");
    EXPECT_EQ(sent[1].header("Authorization"), "Bearer at-1");
    EXPECT_EQ(sent[1].body, "{}");
    EXPECT_EQ(sent[2].rawPath, "/rest/v1/rpc/my_seat");
    EXPECT_EQ(sent[2].body, R"({"seat_key":"seat-1"})");
    // The access token is used just once, to fetch the seat key. From then on the key in the body
    // identifies the seat.
    EXPECT_FALSE(sent[2].hasHeader("Authorization"));
    // The seat key may not appear in a path, and a query is allowed on the token request alone,
    // where it carries the grant type.
    for (const auto& request : sent) {
        EXPECT_EQ(request.header("apikey"), FakeBackend::clientKey.toUtf8());
        EXPECT_FALSE(request.rawPath.contains("seat-1"));
        EXPECT_TRUE(request.query.isEmpty() || request.rawPath == "/auth/v1/token");
    }

    // The sign-in is over: the same callback again is ignored.
    EXPECT_EQ(finish("kestrove://auth?code=c-42"), std::nullopt);
    EXPECT_EQ(backend.requests().size(), 3u);
}

TEST_F(SeatSessionTest, ATokenInTheCallbackIsRefusedAndTheSignInWaitsForItsCode)
{
    signedOut();
    seatFound();
    ASSERT_TRUE(session->googleURL().has_value());
    // An access token without a code is passed over, whether it comes in the fragment, in the
    // query or beside a refresh token. It must not use up the pending sign-in either, or a stray
    // callback could end one the user is still completing in the browser.
    for (const char* forged : { "kestrove://auth#access_token=at-evil&token_type=bearer",
             "kestrove://auth?access_token=at-evil", "kestrove://auth#refresh_token=r&access_token=at-evil" }) {
        SCOPED_TRACE(forged);
        EXPECT_EQ(finish(forged), std::nullopt);
        EXPECT_TRUE(session->googlePending());
    }
    EXPECT_TRUE(states.empty());
    EXPECT_EQ(backend.requests().size(), 0u);
    EXPECT_EQ(storedKey(), std::nullopt);

    // The real callback still completes the sign-in; a token beside the code is not used.
    EXPECT_EQ(finish("kestrove://auth?code=c-7#access_token=at-evil"), std::nullopt);
    EXPECT_EQ(session->state(), SeatSession::State::allowed(sam()));
    EXPECT_EQ(storedKey(), "seat-1");
    const auto sent = backend.requests();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].json()["auth_code"], "c-7");
    // The bearer is the token from the code exchange, not the one that stood in the callback.
    EXPECT_EQ(sent[1].header("Authorization"), "Bearer at-1");
}

TEST_F(SeatSessionTest, CallbacksWithoutAPendingSignInAreIgnored)
{
    signedOut();
    // The before step brings the session to a point where no sign-in is pending, or where the
    // pending one has expired.
    struct Case {
        const char* name;
        std::function<void()> before;
    };
    // The limit is exclusive: at 600 seconds the sign-in has expired, at 599, tried below, it
    // still counts.
    const std::vector<Case> cases {
        { "never started", [] {} },
        { "cancelled", [this] { session->googleURL(); session->cancelGoogle(); } },
        { "ten minutes old", [this] { session->googleURL(); now = now.addSecs(600); } },
    };
    seatFound();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.before();
        // Even the error text of an ignored callback is not returned, so text from an unasked
        // callback never reaches the user.
        EXPECT_EQ(finish("kestrove://auth?error_description=Forged+text"), std::nullopt);
        EXPECT_EQ(finish("kestrove://auth#access_token=at-evil"), std::nullopt);
    }
    EXPECT_TRUE(states.empty());
    EXPECT_EQ(backend.requests().size(), 0u);
    EXPECT_EQ(storedKey(), std::nullopt);

    // Just inside the ten minutes it still counts.
    session->googleURL();
    now = now.addSecs(599);
    EXPECT_EQ(finish("kestrove://auth?error=late"), "late");
}

TEST_F(SeatSessionTest, CallbacksThatGiveNoSession)
{
    // An error wins over a token beside it, and error_description wins over error. Each "+"
    // becomes a space after percent-decoding: "One%2Btwo+three" decodes to "One+two+three" and is
    // shown as "One two three". A callback with neither error, code nor access token ends the
    // sign-in with the general text.
    const std::vector<std::pair<const char*, QString>> cases {
        { "kestrove://auth#error=access_denied&access_token=at-1", "access_denied" },
        { "kestrove://auth?error=x&error_description=Access+was+denied", "Access was denied" },
        { "kestrove://auth#error_description=One%2Btwo+three", "One two three" },
        { "kestrove://auth#refresh_token=r", noHandBack },
        { "kestrove://auth", noHandBack },
    };
    seatFound();
    for (const auto& [callback, text] : cases) {
        SCOPED_TRACE(callback);
        EXPECT_EQ(signInWithGoogle(callback), text);
        // The session was never started, yet a failed sign-in takes it from unknown to needsKey.
        EXPECT_EQ(session->state(), SeatSession::State::needsKey());
    }
    EXPECT_EQ(backend.requests().size(), 0u);
}

TEST_F(SeatSessionTest, AFailedCodeExchangeGivesNoSession)
{
    // Every failure at this step gives the same text, even a dropped connection, which the later
    // steps report as an unreachable backend. The token must be a JSON string, so the number 7
    // counts as none.
    const std::vector<std::pair<const char*, Answer>> cases {
        { "refused", Answer::json(R"({"error":"invalid_grant"})", 400) },
        { "no token", Answer::json(R"({"refresh_token":"r"})") },
        { "token not a text", Answer::json(R"({"access_token":7})") },
        { "dropped", Answer::dropped() },
    };
    seatFound();
    for (const auto& [name, answer] : cases) {
        SCOPED_TRACE(name);
        backend.script("POST", FakeBackend::authToken, answer);
        EXPECT_EQ(signInWithGoogle("kestrove://auth?code=c"), noHandBack);
        EXPECT_EQ(session->state(), SeatSession::State::needsKey());
    }
    // Without a token the sign-in stops before it asks for a seat key.
    EXPECT_EQ(backend.count("POST", FakeBackend::myKey), 0);
}

TEST_F(SeatSessionTest, WhatTheSeatKeyReplySays)
{
    signedOut();
    struct Case {
        const char* name;
        Answer answer;
        QString text;
        SeatSession::State state;
    };
    // Only a JSON true together with a key counts as a seat; the text "true" or an object inside
    // an array does not. The backend's own "why" is shown when there is one, otherwise the
    // standard text.
    const std::vector<Case> cases {
        { "no seat, with why", Answer::json(R"({"found":false,"why":"Your seat was stopped."})"),
            "Your seat was stopped.", SeatSession::State::needsKey() },
        { "no seat", Answer::json(R"({"found":false})"), noSeatForAccount, SeatSession::State::needsKey() },
        { "found without a key", Answer::json(R"({"found":true})"), noSeatForAccount, SeatSession::State::needsKey() },
        { "found as a text", Answer::json(R"({"found":"true","key":"k"})"), noSeatForAccount,
            SeatSession::State::needsKey() },
        { "not an object", Answer::text(200, R"([{"found":true,"key":"k"}])", "application/json"), noSeatForAccount,
            SeatSession::State::needsKey() },
        { "an error status, read all the same", Answer::json(R"({"found":false,"why":"Seat paused."})", 403),
            "Seat paused.", SeatSession::State::needsKey() },
        // No answer is no verdict: the rep is told to try again and stays as they were.
        { "dropped", Answer::dropped(), Backend::unreachableText, SeatSession::State::needsKey() },
        { "redirected", Answer::json(R"({"found":true,"key":"k"})", 302).withHeader("Location", "http://127.0.0.1:1/"),
            Backend::unreachableText, SeatSession::State::needsKey() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Makes the counts below hold for this case alone.
        backend.clearRequests();
        backend.script("POST", FakeBackend::myKey, c.answer);
        EXPECT_EQ(signInWithGoogle(), c.text);
        EXPECT_EQ(session->state(), c.state);
        EXPECT_EQ(backend.count("POST", FakeBackend::myKey), 1); // the first reply's "why" serves
        EXPECT_EQ(backend.count("POST", FakeBackend::mySeat), 0);
    }
    EXPECT_EQ(storedKey(), std::nullopt);
    EXPECT_EQ(afterSignIn, 0);
}

TEST_F(SeatSessionTest, WhatTheSeatReplySaysAtSignIn)
{
    signedOut();
    struct Case {
        const char* name;
        Answer answer;
        QString text;
    };
    // Stricter than the seat key reply: a 500 is no verdict even though its body says found is
    // false. A found seat without a workspace can't be made into a holder, so it also counts as no
    // usable answer and not as a missing seat.
    const std::vector<Case> cases {
        { "gone, with why", Answer::json(R"({"found":false,"why":"Seat removed."})"), "Seat removed." },
        { "gone", Answer::json(R"({"found":false})"), noSeatForAccount },
        { "server trouble", Answer::json(R"({"found":false,"why":"x"})", 500), Backend::unreachableText },
        { "found without a workspace", Answer::json(R"({"found":true,"plan":"manager"})"), Backend::unreachableText },
        { "dropped", Answer::dropped(), Backend::unreachableText },
    };
    backend.script("POST", FakeBackend::myKey, FakeBackend::seatKeyAnswer("seat-1"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.script("POST", FakeBackend::mySeat, c.answer);
        EXPECT_EQ(signInWithGoogle(), c.text);
        EXPECT_EQ(session->state(), SeatSession::State::needsKey());
    }
    // The key was handed over in every case, but it may not stay stored unless the seat behind it
    // was confirmed.
    EXPECT_EQ(storedKey(), std::nullopt);
    EXPECT_EQ(storedHolder(), std::nullopt);
}

TEST_F(SeatSessionTest, ATransportFailureAtSignInKeepsTheSeatThatWasSignedIn)
{
    leftByEarlierRun(StoredJson::serialize(cachedSam().toJson()));
    // With no answer at start the session stays on the cached holder, which is the state the
    // failed sign-in has to come back to.
    backend.script("POST", FakeBackend::mySeat, Answer::dropped());
    test::await(session->start());
    ASSERT_EQ(session->state(), SeatSession::State::allowed(cachedSam()));

    backend.script("POST", FakeBackend::myKey, Answer::dropped());
    EXPECT_EQ(signInWithGoogle(), Backend::unreachableText);
    // The attempt never got a verdict, so the earlier seat, its key and its holder all survive it.
    EXPECT_EQ(session->state(), SeatSession::State::allowed(cachedSam()));
    EXPECT_EQ(storedKey(), "seat-1");
    EXPECT_EQ(storedHolder(), cachedSam());
}

TEST_F(SeatSessionTest, SendCodeChecksTheAddressFirst)
{
    // An address needs an "@" and a dot in the part after it: "sam@example" lacks the dot,
    // "sam.example.com" the "@". It is refused before a request is made.
    for (const char* address : { "sam", "sam@example", "sam.example.com", "   " }) {
        SCOPED_TRACE(address);
        EXPECT_EQ(test::await(session->sendCode(address)), "That doesn't look like an email address.");
    }
    EXPECT_EQ(backend.requests().size(), 0u);

    // Answers in a list are served in order, one for each request.
    backend.script("POST", FakeBackend::authOtp, { Answer::json(R"({})"), Answer::json(R"({"msg":"slow down"})", 429) });
    EXPECT_EQ(test::await(session->sendCode("  Sam@Example.COM\n")), std::nullopt);
    EXPECT_EQ(test::await(session->sendCode("sam@example.com")),
        "Couldn't send the code. Check the address, or try again in a minute.");
    const auto sent = backend.requests("POST", FakeBackend::authOtp);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].json(), test::props(R"({"email":"sam@example.com","create_user":true})"));
    // Asking for a code is not yet a sign-in, so the state is left alone.
    EXPECT_EQ(session->state(), SeatSession::State::unknown());
    EXPECT_TRUE(states.empty());
}

TEST_F(SeatSessionTest, SignInWithACode)
{
    signedOut();
    // A refusal, then a success without a token, then a token. The first two give different texts;
    // the third gets as far as the seat key, where the reply says there is no seat.
    backend.script("POST", FakeBackend::authVerify,
        { Answer::json(R"({"error":"otp_expired"})", 403), Answer::json(R"({"user":{}})"),
            Answer::json(R"({"access_token":"at-9"})") });
    backend.script("POST", FakeBackend::myKey, Answer::json(R"({"found":false})"));

    EXPECT_EQ(test::await(session->signIn(" Sam@Example.com ", " 123456\n")),
        "That code didn't work. Check it, or send another.");
    EXPECT_EQ(states, (std::vector { SeatSession::State::checking(), SeatSession::State::needsKey() }));
    EXPECT_EQ(test::await(session->signIn("sam@example.com", "123456")), "That code didn't work.");
    EXPECT_EQ(test::await(session->signIn("sam@example.com", "123456")), noSeatForEmail);
    EXPECT_EQ(session->state(), SeatSession::State::needsKey());

    const auto sent = backend.requests("POST", FakeBackend::authVerify);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].json(), test::props(R"({"type":"email","email":"sam@example.com","token":"123456"})"));
    EXPECT_EQ(backend.requests("POST", FakeBackend::myKey).at(0).header("Authorization"), "Bearer at-9");

    seatFound();
    // The fourth check of a code: the list is used up, and its last answer, with "at-9", serves
    // again.
    EXPECT_EQ(test::await(session->signIn("sam@example.com", "654321")), std::nullopt);
    EXPECT_EQ(session->state(), SeatSession::State::allowed(sam()));
    EXPECT_EQ(storedKey(), "seat-1");
}

TEST_F(SeatSessionTest, WithoutABackendNothingIsSent)
{
    leftByEarlierRun(StoredJson::serialize(cachedSam().toJson()));
    // An empty address and key make a backend that counts as absent. Both sign-in calls then
    // return its text without changing the state.
    const auto none = makeSession(Backend(QUrl(), QString()));
    EXPECT_FALSE(none->hasBackend());
    EXPECT_EQ(none->googleURL(), std::nullopt);
    EXPECT_EQ(test::await(none->sendCode("sam@example.com")), Backend::absentText);
    EXPECT_EQ(test::await(none->signIn("sam@example.com", "1")), Backend::absentText);
    EXPECT_EQ(none->state(), SeatSession::State::unknown());

    test::await(none->start());
    // The stored key and cached holder are enough to let the seat in, since nobody has said it is
    // gone.
    EXPECT_EQ(none->state(), SeatSession::State::allowed(cachedSam()));
    EXPECT_EQ(storedKey(), "seat-1");
    EXPECT_EQ(backend.requests().size(), 0u);
}

// With no key there is nothing to check, so the state goes straight to needsKey and never passes
// through checking.
TEST_F(SeatSessionTest, StartWithoutASeatKeyAsksNothing)
{
    test::await(session->start());
    EXPECT_EQ(states, std::vector { SeatSession::State::needsKey() });
    EXPECT_EQ(backend.requests().size(), 0u);
}

TEST_F(SeatSessionTest, StartShowsTheCachedHolderThenTheBackendsOne)
{
    // shownFirst is the holder expected before the backend answers; when it is empty the session
    // shows checking instead.
    struct Case {
        const char* name;
        std::optional<QByteArray> cache;
        std::optional<SeatSession::Holder> shownFirst;
    };
    // The last cache lacks a workspace, so reading it throws. The session must treat that as no
    // cache and carry on to the backend.
    const std::vector<Case> cases {
        { "cached", StoredJson::serialize(cachedSam().toJson()), cachedSam() },
        { "nothing cached", std::nullopt, std::nullopt },
        { "cache unreadable", QByteArray(R"({"name":"Sam","plan":"manager"})"), std::nullopt },
    };
    backend.script("POST", FakeBackend::mySeat, Answer::json(fullSeat));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before stored sam(), and leftByEarlierRun() doesn't remove a holder, so
        // "nothing cached" would otherwise find one.
        QSettings(settingsFile(), QSettings::IniFormat).clear();
        leftByEarlierRun(c.cache);
        session = makeSession(client());
        states.clear();
        test::await(session->start());
        const SeatSession::State first
            = c.shownFirst ? SeatSession::State::allowed(*c.shownFirst) : SeatSession::State::checking();
        EXPECT_EQ(states, (std::vector { first, SeatSession::State::allowed(sam()) }));
        EXPECT_EQ(storedHolder(), sam());
        EXPECT_EQ(backend.requests().back().body, R"({"seat_key":"seat-1"})");
    }
    // The hook belongs to a sign-in; taking up a stored seat at start doesn't run it.
    EXPECT_EQ(afterSignIn, 0);
}

TEST_F(SeatSessionTest, StartWithoutAnAnswerKeepsTheSeat)
{
    backend.script("POST", FakeBackend::mySeat, Answer::json(R"({"message":"upstream"})", 503));
    leftByEarlierRun(StoredJson::serialize(cachedSam().toJson()));
    test::await(session->start());
    EXPECT_EQ(session->state(), SeatSession::State::allowed(cachedSam()));

    // Removes the cached holder but not the key. With no holder to show and no verdict from the
    // backend, the second session stays on checking and doesn't sign out.
    QSettings(settingsFile(), QSettings::IniFormat).clear();
    const auto uncached = makeSession(client());
    test::await(uncached->start());
    EXPECT_EQ(uncached->state(), SeatSession::State::checking());

    EXPECT_EQ(storedKey(), "seat-1");
    EXPECT_EQ(backend.count("POST", FakeBackend::mySeat), 2);
}

TEST_F(SeatSessionTest, ASeatTheBackendSaysIsGoneSignsOut)
{
    const std::vector<std::pair<const char*, QString>> cases {
        { R"({"found":false,"why":"Your manager stopped this seat."})", "Your manager stopped this seat." },
        { R"({"found":false})", noSeatForAccount },
    };
    for (const auto& [reply, notice] : cases) {
        SCOPED_TRACE(reply);
        backend.script("POST", FakeBackend::mySeat, Answer::json(reply));
        leftByEarlierRun(StoredJson::serialize(cachedSam().toJson()));
        test::await(session->start());
        EXPECT_EQ(session->state(), SeatSession::State::needsKey());
        // start() returns no text, so the reason for the sign-out is left in notice().
        EXPECT_EQ(session->notice(), notice);
        EXPECT_EQ(storedKey(), std::nullopt);
        EXPECT_EQ(storedHolder(), std::nullopt);
    }
}

TEST_F(SeatSessionTest, RefreshFetchesTheHolderAgain)
{
    // Nobody is signed in yet, so there is no seat to ask about.
    test::await(session->refresh());
    EXPECT_EQ(backend.requests().size(), 0u);

    seatFound();
    ASSERT_EQ(signInWithGoogle(), std::nullopt);
    backend.script("POST", FakeBackend::mySeat, FakeBackend::seatAnswer("Northside Motors", "bridgetop", "Sam Smith"));
    test::await(session->refresh());
    // The answer replaces the holder as a whole: it has no email or owner id, so the values from
    // the sign-in are dropped, not kept beside the new tier.
    const SeatSession::Holder bridgetop { "Sam Smith", std::nullopt, "Northside Motors", std::nullopt, Tier::bridgetop };
    EXPECT_EQ(session->state(), SeatSession::State::allowed(bridgetop));
    EXPECT_EQ(storedHolder(), bridgetop);
    EXPECT_EQ(afterSignIn, 1); // a refresh is no new sign-in
}

TEST_F(SeatSessionTest, SignOutForgetsTheSeatForTheNextRun)
{
    seatFound();
    ASSERT_EQ(signInWithGoogle(), std::nullopt);
    // The state changes within the call itself; only the keychain's removal takes longer, and
    // storedKey() waits for that.
    session->signOut();
    EXPECT_EQ(session->state(), SeatSession::State::needsKey());
    EXPECT_FALSE(session->has(Tier::bridgetop));
    EXPECT_EQ(storedKey(), std::nullopt);
    EXPECT_EQ(storedHolder(), std::nullopt);

    backend.clearRequests();
    test::await(Keychain::open(keychain)); // the next run
    const auto next = makeSession(client());
    test::await(next->start());
    EXPECT_EQ(next->state(), SeatSession::State::needsKey());
    EXPECT_EQ(backend.requests().size(), 0u);
}

TEST_F(SeatSessionTest, ASignOutTheKeychainRefusesStillHoldsAtTheNextStart)
{
    // A later run: the keychain read again as it is, a new session started.
    const auto nextRun = [this] {
        test::await(Keychain::open(keychain));
        auto next = makeSession(client());
        test::await(next->start());
        return next;
    };
    seatFound();
    ASSERT_EQ(signInWithGoogle(), std::nullopt);
    // Refuses removals as well as writes, so the sign-out can't delete the key and must be
    // remembered in another way.
    keychain->setWritable(false);
    session->signOut();
    EXPECT_EQ(session->state(), SeatSession::State::needsKey());
    ASSERT_EQ(storedKey(), "seat-1"); // the keychain kept the key

    // The next run, the keychain still refusing: signed out, and the old key lent to nobody.
    backend.clearRequests();
    auto next = nextRun();
    EXPECT_EQ(next->state(), SeatSession::State::needsKey());
    // The key is still in the store, but Keychain must not hand it out after the sign-out.
    EXPECT_EQ(Keychain::get(Keychain::seatKey), std::nullopt);
    EXPECT_EQ(backend.requests().size(), 0u);

    // Another seat signs in while the keychain still refuses: the run after is signed out, not
    // signed in as the seat that left.
    backend.script("POST", FakeBackend::myKey, FakeBackend::seatKeyAnswer("seat-2"));
    next->googleURL();
    ASSERT_EQ(test::await(next->finishGoogle(QUrl("kestrove://auth?code=c-2"))), std::nullopt);
    // "seat-2" couldn't be written, so the store still holds the key of the seat that left. If
    // this sign-in lifted the memory of the sign-out, the next run would come up as "seat-1".
    EXPECT_EQ(storedKey(), "seat-1");
    EXPECT_EQ(nextRun()->state(), SeatSession::State::needsKey());

    // Once the keychain takes writes again, the key goes, and a new sign-in lasts.
    keychain->setWritable(true);
    // This start finds the keychain writable and finishes the removal that was refused before.
    next = nextRun();
    EXPECT_EQ(next->state(), SeatSession::State::needsKey());
    EXPECT_EQ(storedKey(), std::nullopt);
    next->googleURL();
    ASSERT_EQ(test::await(next->finishGoogle(QUrl("kestrove://auth?code=c-3"))), std::nullopt);
    EXPECT_EQ(storedKey(), "seat-2");
    // "seat-2" is now really stored, so the sign-out no longer counts and the next start lets the
    // seat in.
    EXPECT_EQ(nextRun()->state(), SeatSession::State::allowed(sam()));
}

TEST_F(SeatSessionTest, AnAnswerForASeatSignedOutMeanwhileIsDropped)
{
    seatFound();
    ASSERT_EQ(signInWithGoogle(), std::nullopt);
    auto refreshing = session->refresh(); // its request is on its way
    session->signOut();
    // The late answer describes a valid seat. Applying it would sign the user back in and store
    // the holder again.
    test::await(std::move(refreshing));
    EXPECT_EQ(session->state(), SeatSession::State::needsKey());
    EXPECT_EQ(storedHolder(), std::nullopt);
    // One request from the sign-in and one from the refresh: the answer was really asked for and
    // then dropped.
    EXPECT_EQ(backend.count("POST", FakeBackend::mySeat), 2);
}

// A browser sign-in cancelled, or a seat signed out, while the backend holds one of the sign-in's
// answers: whenever the answers come, the sign-in never completes, and nothing after the held
// answer is asked.
TEST_F(SeatSessionTest, ASignInEndedWhileTheBackendAnswersNeverCompletes)
{
    // held is the path whose answer is kept back; signsOut picks signOut() over cancelGoogle() as
    // the way the sign-in ends.
    const struct {
        const char* name;
        QString held;
        bool signsOut;
    } cases[] = {
        { "cancelled during the code exchange", FakeBackend::authToken, false },
        { "cancelled while the seat key is fetched", FakeBackend::myKey, false },
        { "cancelled while the seat is checked", FakeBackend::mySeat, false },
        { "signed out during the code exchange", FakeBackend::authToken, true },
        { "signed out while the seat key is fetched", FakeBackend::myKey, true },
        { "signed out while the seat is checked", FakeBackend::mySeat, true },
    };
    seatFound();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        signedOut();
        backend.clearRequests();
        // Shared by the test and the gate function, so it lives until both have let go of it.
        auto gate = std::make_shared<test::AnswerGate>();
        backend.setGate([gate, held = c.held](const fakes::RecordedRequest& request) -> std::optional<Answer> {
            // Only the held path waits. Returning nothing lets the scripted answer go out as
            // usual.
            if (fakes::FakeHttpServer::matches(held, request.rawPath))
                gate->wait();
            return std::nullopt;
        });
        ASSERT_TRUE(session->googleURL().has_value());
        QCoro::Task<std::optional<QString>> finishing = session->finishGoogle(QUrl("kestrove://auth?code=c-1"));
        // The request must have reached the backend before the sign-in is ended. Otherwise the
        // test might cancel before this step had begun and prove nothing about a late answer.
        ASSERT_TRUE(test::waitUntil([&] { return backend.count("POST", c.held) == 1; }));
        if (c.signsOut)
            session->signOut();
        else
            session->cancelGoogle();
        // Checked while the answer is still held: ending the sign-in doesn't wait for the backend.
        EXPECT_EQ(session->state(), SeatSession::State::needsKey());
        // Has to come before the await below, since the task can't finish while its answer is
        // held.
        gate->open();
        // A sign-in ended by the user is no failure, so there is no text to show.
        EXPECT_EQ(test::await(std::move(finishing)), std::nullopt);
        backend.setGate({});

        EXPECT_EQ(session->state(), SeatSession::State::needsKey());
        EXPECT_TRUE(std::none_of(states.begin(), states.end(),
            [](const SeatSession::State& state) { return state.kind() == Kind::allowed; }));
        EXPECT_EQ(storedKey(), std::nullopt);
        EXPECT_EQ(storedHolder(), std::nullopt);
        EXPECT_EQ(afterSignIn, 0);
        // The held request is the last one: for example, after a cancel during the code exchange
        // no seat key is asked for.
        EXPECT_EQ(backend.requests().back().path, "/" + c.held);
    }
    // The next sign-in completes.
    EXPECT_EQ(signInWithGoogle(), std::nullopt);
    EXPECT_EQ(session->state(), SeatSession::State::allowed(sam()));
}
