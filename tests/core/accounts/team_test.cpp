/*
 * Drives Team through a scripted fake backend and checks what it sends, what it keeps from each
 * kind of answer and what it says when a change is refused or nothing comes back. A typical test
 * scripts the replies, runs the returned task to its end with test::await, then compares Team's
 * state and the recorded requests. The seat key in Keychain decides whether anything is sent, and
 * the rights from the last roster load decide which changes are let through, so the order is sign
 * in, load, act. The session is shared with Team: signing it out empties the roster and the
 * rights.
 */
#include "accounts/seat_session.h"
#include "accounts/team.h"
#include "accounts_test_support.h"
#include "wait_until.h"

#include <QTimeZone>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace kestrove;
using fakes::Answer;
using fakes::FakeBackend;
using Person = Team::Person;

namespace {

// load() posts here, and so do the reloads after a change, so counting requests to it shows
// whether the roster was read again.
const QString team = FakeBackend::procedure("team");
// Expected word for word, both for a 500 and for a dropped connection.
const QString unreachable = "Couldn't reach us. Try again when you're online.";

// The day is fixed to the one used in the scripted replies, so utc(9, 30, 250) is the same instant
// as "2024-05-01T09:30:00.250Z".
QDateTime utc(int hour, int minute, int ms = 0)
{
    return QDateTime(QDate(2024, 5, 1), QTime(hour, minute, 0, ms), QTimeZone::utc());
}

// The three people differ on purpose: p1 has every field and an upper-case plan, p2 has no name
// and is known by the email, and p3 lacks the key, the plan and both rights, so the defaults show.
const char* roster = R"({"allowed":true,"owner":true,"people":[
    {"id":"p1","name":"Sam Smith","email":"sam@example.com","key":"key-sam","active":true,
     "last_seen_at":"2024-05-01T09:30:00.250Z","plan":"MANAGER","manages":true,"bills":true},
    {"id":"p2","email":"lee@example.com","key":"key-lee","active":true,"manages":true,"plan":"bridgetop"},
    {"id":"p3","name":"Kim","active":false}]})";

} // namespace

namespace kestrove {
// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace that
// holds Team. It prints three fields only: two people who differ in another one, such as active,
// look alike in a failure message.
void PrintTo(const Team::Person& person, std::ostream* out)
{
    *out << person.id.toStdString() << " " << person.known().toStdString() << " " << person.plan.toStdString();
}
} // namespace kestrove

// Starts each test with a new session and a new Team and no seat signed in; several tests make
// their first calls in that state and expect no request.
class TeamTest : public test::AccountsTest {
protected:
    // Declared before people because members are destroyed in reverse order: Team holds a plain
    // pointer to the session and has to go first.
    std::unique_ptr<SeatSession> session;
    std::unique_ptr<Team> people;

    void SetUp() override
    {
        AccountsTest::SetUp();
        session = std::make_unique<SeatSession>(client(), settings());
        people = std::make_unique<Team>(client(), session.get());
    }

    // Writes the key straight into Keychain without a sign-in through the session; requests sent
    // afterwards carry "seat-1" as their seat_key.
    void signedIn() { Keychain::set("seat-1", Keychain::seatKey); }
    void load(const char* reply)
    {
        // The reply is scripted before the load starts, and await returns when the load has ended,
        // so the caller can check the new state at once.
        backend.script("POST", team, Answer::json(reply));
        test::await(people->load());
    }
    // Signed in and loaded with the roster above: may manage, owns the workspace.
    void loadedAsOwner()
    {
        // Signing in comes first, since a load without a seat key sends nothing and the rights
        // would stay unset.
        signedIn();
        load(roster);
        // A failed ASSERT leaves this helper only; the calling test runs on.
        ASSERT_TRUE(people->canManage());
        ASSERT_TRUE(people->isOwner());
        // Drops the roster read made here, so the counts in a test start from zero.
        backend.clearRequests();
    }
    // Looks up a copy by id. An unknown id records a failure and gives an empty Person, so the
    // test goes on to its other checks.
    Person person(const QString& id) const
    {
        for (const Person& p : people->people()) {
            if (p.id == id)
                return p;
        }
        ADD_FAILURE() << "no person " << id.toStdString();
        return {};
    }
};

TEST_F(TeamTest, LoadReadsTheRightsAndTheRoster)
{
    signedIn();
    std::vector<bool> loading;
    // The lambda refers to the local vector, so no load may run once the test body has returned.
    QObject::connect(people.get(), &Team::loadingChanged, [&](bool value) { loading.push_back(value); });
    load(roster);

    EXPECT_EQ(loading, (std::vector { true, false }));
    EXPECT_TRUE(people->canManage());
    EXPECT_TRUE(people->isOwner());
    // From here on this list hides the reply text of the same name, which the load above still
    // used.
    const QList<Person> roster = people->people();
    ASSERT_EQ(roster.size(), 3);
    // The plan "MANAGER" comes back in lower case, and the quarter second of last_seen_at is kept.
    EXPECT_EQ(roster[0],
        (Person { "p1", "Sam Smith", "sam@example.com", "key-sam", true, utc(9, 30, 250), "manager", true, true }));
    // p1 both manages and bills, and billing wins. The role does not follow the plan: p2 is on
    // "bridgetop" and is still a Manager through "manages" alone.
    EXPECT_EQ(roster[0].role(), "Owner");
    EXPECT_EQ(roster[1].role(), "Manager");
    EXPECT_EQ(roster[1].known(), "lee@example.com");
    EXPECT_EQ(roster[2].role(), "Rep");
    EXPECT_EQ(roster[2].plan, "recorder");

    const auto sent = backend.requests("POST", team);
    ASSERT_EQ(sent.size(), 1u);
    // Compared as raw bytes, so an extra field or even a space would fail here.
    EXPECT_EQ(sent[0].body, R"({"seat_key":"seat-1"})");
    EXPECT_EQ(sent[0].header("apikey"), FakeBackend::clientKey.toUtf8());
    // The seat is told by the key in the body; the headers carry the client key only.
    EXPECT_FALSE(sent[0].hasHeader("Authorization"));
}

TEST_F(TeamTest, APersonsFieldsOfAnotherTypeCountAsMissing)
{
    // Nothing is converted: the text "true", the text "yes" and the number 1 all read as false,
    // and the numbers for the name and the plan give no name and the default plan.
    const Person odd = Person::fromReply(test::props(
        R"({"id":7,"name":5,"email":null,"key":["k"],"active":"true","last_seen_at":"2024-05-01",
            "plan":3,"manages":"yes","bills":1})"));
    // The number 7 does not become "7". A new id is made instead, in upper case and as long as a
    // UUID with its hyphens.
    EXPECT_EQ(odd.id.size(), 36);
    EXPECT_EQ(odd.id, odd.id.toUpper());
    // The made-up id cannot be known beforehand, so it is put into the expected value and only the
    // other fields are really compared.
    EXPECT_EQ(odd, (Person { odd.id, std::nullopt, "", "", false, std::nullopt, "recorder", false, false }));
    EXPECT_EQ(odd.known(), "");

    // Without an id a person is someone new at every reading.
    EXPECT_NE(Person::fromReply({}).id, Person::fromReply({}).id);
}

TEST_F(TeamTest, ReadsDatesWithAndWithoutFractions)
{
    // A time needs an offset to count: 19:30 at +10:00 is 09:30 UTC, while the same form without Z
    // or offset gives nothing rather than a local time. QDateTime compares instants, so the zone a
    // result carries does not matter.
    const std::vector<std::pair<const char*, std::optional<QDateTime>>> cases {
        { "2024-05-01T09:30:00Z", utc(9, 30) },
        { "2024-05-01T09:30:00.123Z", utc(9, 30, 123) },
        { "2024-05-01T19:30:00+10:00", utc(9, 30) },
        { "2024-05-01", std::nullopt },
        { "2024-05-01T09:30:00", std::nullopt },
        { "yesterday", std::nullopt },
    };
    for (const auto& [text, date] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Team::reading(text), date);
    }
}

TEST_F(TeamTest, LoadWithoutASeatKeySendsNothingAndChangesNothing)
{
    loadedAsOwner();
    Keychain::set("", Keychain::seatKey);
    const QList<Person> before = people->people();
    test::await(people->load());
    // loadedAsOwner() has cleared its own roster read, so zero covers exactly the load made
    // without a key.
    EXPECT_EQ(backend.requests().size(), 0u);
    EXPECT_EQ(people->people(), before);
    EXPECT_TRUE(people->canManage());
    EXPECT_FALSE(people->loading());
}

TEST_F(TeamTest, NoPermissionOrNoAnswerTakesTheRightToManageOnly)
{
    // Only the JSON value true in a successful answer allows managing. The 500 carries
    // "allowed":true and still counts as a failure, so the status is weighed before the body.
    const std::vector<std::pair<const char*, Answer>> cases {
        { "not allowed", Answer::json(R"({"allowed":false,"owner":false,"people":[]})") },
        { "allowed missing", Answer::json(R"({"owner":false,"people":[]})") },
        { "allowed as a text", Answer::json(R"({"allowed":"true","people":[]})") },
        { "server trouble", Answer::json(R"({"allowed":true,"people":[]})", 500) },
        { "dropped", Answer::dropped() },
    };
    for (const auto& [name, answer] : cases) {
        SCOPED_TRACE(name);
        // Each round loads the full roster again, because the round before took the right to
        // manage away.
        loadedAsOwner();
        backend.script("POST", team, answer);
        test::await(people->load());
        EXPECT_FALSE(people->canManage());
        EXPECT_FALSE(people->loading());
        // The first answer says "owner":false and lists no people, yet both keep their old values:
        // a reply that does not allow is not read any further.
        EXPECT_TRUE(people->isOwner());
        EXPECT_EQ(people->people().size(), 3);
    }
}

// A read given an owner that goes while it waits is abandoned: the roster, the rights and the
// connection stay as they were, and the roster no longer says it is loading.
TEST_F(TeamTest, AReadWhoseOwnerWentPublishesNothing)
{
    loadedAsOwner();
    const QList<Person> before = people->people();
    // Shared, because the backend's copy of the lambda also holds the gate and may outlive this
    // test body.
    auto gate = std::make_shared<test::AnswerGate>();
    // Keeps both answers back until the gate opens, so that the owner can go while the two reads
    // are still waiting.
    backend.setGate([gate](const fakes::RecordedRequest&) -> std::optional<Answer> {
        gate->wait();
        return std::nullopt;
    });
    backend.script("POST", team, Answer::json(R"({"allowed":false,"owner":false,"people":[]})"));
    backend.script("POST", FakeBackend::procedure("connection"), Answer::json(R"({"connected":true,"hub":"9"})"));
    auto owner = std::make_unique<QObject>();
    // Both tasks start running when they are called; they are awaited only after the owner is
    // gone.
    QCoro::Task<> roster = people->load(owner.get());
    QCoro::Task<> connection = people->loadConnection(owner.get());
    // Goes on only when both requests have reached the backend; otherwise the owner could go
    // before there was a read to abandon.
    ASSERT_TRUE(test::waitUntil([&] { return backend.requests().size() == 2; }, std::chrono::seconds(20)));
    EXPECT_TRUE(people->loading());
    owner.reset();
    // Awaited while the gate is still shut: the reads must end because the owner went, not because
    // an answer arrived. Opening the gate earlier would let this test pass for the wrong reason.
    test::await(std::move(roster));
    test::await(std::move(connection));
    gate->open();
    EXPECT_FALSE(people->loading());
    // The answers held back would have taken the right to manage, emptied the roster and set the
    // connection, so any of them getting through shows in these checks.
    EXPECT_TRUE(people->canManage());
    EXPECT_TRUE(people->isOwner());
    EXPECT_EQ(people->people(), before);
    EXPECT_FALSE(people->hubSpot().connected);
}

TEST_F(TeamTest, WhoIsOnTheFloor)
{
    signedIn();
    load(R"({"allowed":true,"people":[
        {"id":"a","active":true,"last_seen_at":"2024-05-01T09:30:00Z"},
        {"id":"b","active":true},
        {"id":"c","active":false},
        {"id":"d","active":true,"last_seen_at":"last week"}]})");
    QStringList ids;
    for (const Person& p : people->onFloor())
        ids.append(p.id);
    // Being active is enough, and the backend's order is kept. Whether the person was ever seen
    // plays no part.
    EXPECT_EQ(ids, QStringList({ "a", "b", "d" }));
    // Counts b, who has no time, and d, whose time cannot be read. c has none either but is not
    // active and is left out.
    EXPECT_EQ(people->neverOpened(), 2);
    EXPECT_FALSE(people->isOwner()); // "owner" missing
}

TEST_F(TeamTest, AddingSomeone)
{
    const QString seatAdd = FakeBackend::procedure("seat_add");
    // Two checks give this same text: first there is no seat key, then there is a key but no
    // roster that allows managing.
    EXPECT_EQ(test::await(people->add("Ann", "ann@example.com")), Team::Added::refused("You cannot add people."));
    signedIn();
    // Without the right to manage seats nothing is sent either.
    EXPECT_EQ(test::await(people->add("Ann", "ann@example.com")), Team::Added::refused("You cannot add people."));
    EXPECT_EQ(backend.requests().size(), 0u);

    loadedAsOwner();
    // After an accepted add the roster is read again and searched for the key in the reply.
    // "key-ann" belongs to p9, so the result is the roster's "Ann B" and not the "Ann" that was
    // asked for.
    backend.script("POST", seatAdd, Answer::json(R"({"ok":true,"key":"key-ann","name":"Ann"})"));
    backend.script("POST", team,
        Answer::json(R"({"allowed":true,"owner":true,"people":[{"id":"p9","name":"Ann B","key":"key-ann","active":true}]})"));
    const Team::Added found = test::await(people->add("Ann", "ann@example.com"));
    EXPECT_EQ(found, Team::Added::done(person("p9")));
    EXPECT_EQ(backend.count("POST", team), 1);
    EXPECT_EQ(backend.requests("POST", seatAdd).at(0).json(),
        test::props(R"({"seat_key":"seat-1","who":"Ann","mail":"ann@example.com"})"));

    // The new key is not in the roster yet: a person is made from the reply.
    backend.script("POST", seatAdd, Answer::json(R"({"ok":true,"key":"key-new","name":"Bo"})"));
    const Team::Added made = test::await(people->add("Bo", "bo@example.com"));
    ASSERT_TRUE(made.isDone());
    // The id is made on the spot, so it is taken from the result. The email is not in the reply
    // and comes from the call; the plan falls to "recorder".
    EXPECT_EQ(*made.person(), (Person { made.person()->id, "Bo", "bo@example.com", "key-new", true, std::nullopt, "recorder", false, false }));
    EXPECT_EQ(made.person()->id.size(), 36);

    // A reason from the backend is passed on as it is, and a refusal without one gets a general
    // text. The 500 counts as not reached although its body says "ok":true.
    const std::vector<std::pair<Answer, QString>> refusals {
        { Answer::json(R"({"ok":false,"why":"That email already has a seat."})"), "That email already has a seat." },
        { Answer::json(R"({"ok":false})"), "That didn't work." },
        { Answer::json(R"({"ok":true})", 500), unreachable },
        { Answer::dropped(), unreachable },
    };
    for (const auto& [answer, text] : refusals) {
        SCOPED_TRACE(text.toStdString());
        backend.script("POST", seatAdd, answer);
        EXPECT_EQ(test::await(people->add("Cy", "cy@example.com")), Team::Added::refused(text));
    }
}

// Runs each of the three changes against each of the five replies and checks the text given back,
// the request sent and whether the roster was read again.
TEST_F(TeamTest, ChangesToASeatAndWhatTheyGive)
{
    // One kind of change with the exact request it must send. reloadsWhenRefused records where
    // they differ: set() and let_() read the roster again after a refusal, put() does not.
    struct Operation {
        const char* procedure;
        std::function<QCoro::Task<std::optional<QString>>(Team&, const Person&)> run;
        const char* body;
        bool reloadsWhenRefused;
    };
    // The tier is given as "Bridgetop" and must be sent in lower case.
    const std::vector<Operation> operations {
        { "seat_stop", [](Team& t, const Person& p) { return t.set(p, false); },
            R"({"seat_key":"seat-1","who":"p2","on_off":false})", true },
        { "seat_plan", [](Team& t, const Person& p) { return t.put(p, Team::Tier { "Bridgetop" }); },
            R"({"seat_key":"seat-1","who":"p2","tier":"bridgetop"})", false },
        { "grant_manage", [](Team& t, const Person& p) { return t.let_(p, true); },
            R"({"seat_key":"seat-1","who":"p2","allow":true})", true },
    };
    // text is what the call returns, with no value meaning success. answered separates a refusal
    // from a dropped connection, since ok is false for both.
    struct Reply {
        Answer answer;
        std::optional<QString> text;
        bool answered;
        bool ok;
    };
    const std::vector<Reply> replies {
        { Answer::json(R"({"ok":true})"), std::nullopt, true, true },
        { Answer::json(R"({"ok":false,"why":"Lee is the last manager."})"), "Lee is the last manager.", true, false },
        // Refused without a reason is still refused, not success.
        { Answer::json(R"({"ok":false})"), "That didn't work.", true, false },
        { Answer::json(R"({"ok":"yes"})"), "That didn't work.", true, false },
        { Answer::dropped(), unreachable, false, false },
    };
    for (const Operation& op : operations) {
        for (const Reply& reply : replies) {
            SCOPED_TRACE(std::string(op.procedure) + " " + reply.text.value_or("(none)").toStdString());
            // Loaded anew for each pair, which also clears the requests of the pair before, so the
            // counts below belong to one change.
            loadedAsOwner();
            backend.script("POST", FakeBackend::procedure(op.procedure), reply.answer);
            // Scripted because an accepted new tier makes the session read its own seat again.
            backend.script("POST", FakeBackend::mySeat, FakeBackend::seatAnswer("Northside Motors", "manager"));
            // The temporary Person lives until the whole expression ends, so the reference stays
            // valid while the task is awaited.
            EXPECT_EQ(test::await(op.run(*people, person("p2"))), reply.text);
            const auto sent = backend.requests("POST", FakeBackend::procedure(op.procedure));
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0].json(), test::props(op.body));
            // Success reloads in each case and a dropped answer in none. In between the operation
            // decides: a refused seat_stop gives 1 read, a refused seat_plan 0.
            const bool reloads = reply.answered && (reply.ok || op.reloadsWhenRefused);
            EXPECT_EQ(backend.count("POST", team), reloads ? 1 : 0);
        }
    }
}

TEST_F(TeamTest, ANewTierIsFetchedForTheSignedInSeat)
{
    loadedAsOwner();
    backend.script("POST", FakeBackend::procedure("seat_plan"), Answer::json(R"({"ok":true})"));
    // The roster has p1 on "manager" while the seat's own answer says "bridgetop", so the plan
    // checked below can only come from reading the seat again.
    backend.script("POST", FakeBackend::mySeat, FakeBackend::seatAnswer("Northside Motors", "bridgetop", "Sam"));
    EXPECT_EQ(test::await(people->put(person("p1"), Team::Tier { "bridgetop" })), std::nullopt);
    EXPECT_EQ(session->plan(), SeatSession::Tier::bridgetop);
}

TEST_F(TeamTest, RightsAreCheckedBeforeAnythingIsSent)
{
    // Built by hand, as the rights are checked on Team's own state and not on the person handed
    // in.
    const Person lee { "p2", "Lee" };
    // No seat at all.
    EXPECT_EQ(test::await(people->set(lee, true)), "You cannot change seats.");
    EXPECT_EQ(test::await(people->put(lee, Team::Tier { "manager" })), "You cannot change plans.");
    EXPECT_EQ(test::await(people->let_(lee, true)), "Only the account owner can do that.");

    // A manager who is not the owner may change seats but not hand out the right to manage.
    signedIn();
    // An empty roster is enough here: the right to manage comes from "allowed", not from the
    // people listed.
    load(R"({"allowed":true,"owner":false,"people":[]})");
    backend.clearRequests();
    EXPECT_EQ(test::await(people->let_(lee, true)), "Only the account owner can do that.");

    // A seat the backend does not let manage may change nothing.
    load(R"({"allowed":false})");
    // Takes out the roster read itself, so the count at the end covers the two refused changes.
    backend.clearRequests();
    EXPECT_EQ(test::await(people->set(lee, false)), "You cannot change seats.");
    EXPECT_EQ(test::await(people->put(lee, Team::Tier { "manager" })), "You cannot change plans.");
    EXPECT_EQ(backend.requests().size(), 0u);
}

TEST_F(TeamTest, TheTiersComeToTheOwnerOnly)
{
    signedIn();
    // The placeholder stands without quotes so that it becomes a real JSON true or false. Of the
    // five tiers only the two with a name that is not empty are kept; the entry without a name and
    // the bare text are skipped.
    const char* tiered = R"({"allowed":true,"owner":%1,"people":[],
        "tiers":[{"name":"Recorder"},{"name":"Bridgetop Plus"},{"name":""},{"id":"x"},"Manager"]})";
    // The bytes behind constData() belong to a temporary that lives until load() has returned, and
    // load() awaits the read before that.
    load(QString(tiered).arg("true").toUtf8().constData());
    EXPECT_EQ(people->tiers(), (QList<Team::Tier> { { "Recorder" }, { "Bridgetop Plus" } }));

    // The same workspace seen by a manager who does not own it: no tiers to give.
    load(QString(tiered).arg("false").toUtf8().constData());
    EXPECT_TRUE(people->tiers().isEmpty());

    load(QString(tiered).arg("true").toUtf8().constData());
    session->signOut();
    EXPECT_TRUE(people->tiers().isEmpty());
}

TEST_F(TeamTest, SigningOutTakesTheRosterAway)
{
    loadedAsOwner();
    backend.script("POST", FakeBackend::procedure("connection"), Answer::json(R"({"connected":true})"));
    test::await(people->loadConnection());
    session->signOut();
    EXPECT_TRUE(people->people().isEmpty());
    EXPECT_FALSE(people->canManage());
    EXPECT_FALSE(people->isOwner());
    EXPECT_TRUE(people->hubSpot().connected); // the workspace's connection is not the seat's

    // A roster that arrives after the seat signed out is not shown either.
    signedIn();
    // Started but not yet awaited, so the sign-out falls in the middle of the read.
    auto loading = people->load();
    session->signOut();
    test::await(std::move(loading));
    EXPECT_TRUE(people->people().isEmpty());
    EXPECT_FALSE(people->loading());
}

TEST_F(TeamTest, Greeting)
{
    const QString greet = FakeBackend::procedure("greet");
    test::await(people->greet("d1", QString("Sam")));
    EXPECT_EQ(backend.requests().size(), 0u);

    signedIn();
    // The answers are used in turn: d1 gets the empty object and d2 the dropped connection, which
    // must pass without an error reaching the caller.
    backend.script("POST", greet, { Answer::json(R"({})"), Answer::dropped() });
    test::await(people->greet("d1", QString("Sam")));
    test::await(people->greet("d2", std::nullopt));
    const auto sent = backend.requests("POST", greet);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].json(), test::props(R"({"seat_key":"seat-1","deal":"d1","who":"Sam"})"));
    // A missing name is sent as null; the field is not left out.
    EXPECT_EQ(sent[1].json(), test::props(R"({"seat_key":"seat-1","deal":"d2","who":null})"));
}

TEST_F(TeamTest, GreetingsAsTheBackendKeepsThem)
{
    const QString greeted = FakeBackend::procedure("greeted");
    EXPECT_TRUE(test::await(people->greetings()).isEmpty());
    EXPECT_EQ(backend.requests().size(), 0u);

    signedIn();
    // A row needs a deal and a readable time: d3 has a date only and the fourth has no deal, so
    // both are skipped without losing the rest. The rep is optional, and the number 7 counts as
    // none.
    backend.script("POST", greeted,
        Answer::text(200, R"([
            {"deal":"d1","at":"2024-05-01T09:30:00.250Z","rep":"Sam"},
            {"deal":"d2","at":"2024-05-01T10:00:00Z"},
            {"deal":"d3","at":"2024-05-01"},
            {"at":"2024-05-01T10:00:00Z","rep":"Lee"},
            {"deal":"d5","at":"2024-05-01T10:00:00Z","rep":7}])",
            "application/json"));
    const QList<Team::Greeting> expected {
        { "d1", utc(9, 30, 250), "Sam" },
        { "d2", utc(10, 0), std::nullopt },
        { "d5", utc(10, 0), std::nullopt },
    };
    EXPECT_EQ(test::await(people->greetings()), expected);
    EXPECT_EQ(backend.requests("POST", greeted).at(0).body, R"({"seat_key":"seat-1"})");

    // A failed read gives an empty list, the same as a backend that holds no greetings.
    for (const Answer& failure : { Answer::json(R"({"message":"no"})", 400), Answer::dropped() }) {
        backend.script("POST", greeted, failure);
        EXPECT_TRUE(test::await(people->greetings()).isEmpty());
    }
}

TEST(TeamGreeting, EqualWhenDealTimeAndRepAre)
{
    const QDateTime at = utc(9, 30);
    EXPECT_EQ((Team::Greeting { "d1", at, std::nullopt }), (Team::Greeting { "d1", at, std::nullopt }));
    EXPECT_NE((Team::Greeting { "d1", at, "Sam" }), (Team::Greeting { "d1", at, "Lee" }));
    EXPECT_NE((Team::Greeting { "d1", at, "Sam" }), (Team::Greeting { "d1", at, std::nullopt }));
}

TEST_F(TeamTest, TheCrmConnectionKeepsItsLastValueOnFailure)
{
    const QString connection = FakeBackend::procedure("connection");
    test::await(people->loadConnection());
    EXPECT_EQ(backend.requests().size(), 0u);

    signedIn();
    // One answer for each signed-in call below, in this order: good, 500, dropped, and a good one
    // with fields missing.
    backend.script("POST", connection,
        { Answer::json(R"({"connected":true,"hub":"Northside Motors","since":"2024-05-01T09:30:00Z"})"),
            Answer::json(R"({"connected":true,"hub":"x"})", 500), Answer::dropped(),
            Answer::json(R"({"hub":"Southside","since":"May"})") });
    const Team::Connection northside { true, "Northside Motors", utc(9, 30) };
    test::await(people->loadConnection());
    EXPECT_EQ(people->hubSpot(), northside);
    // These two calls take the 500 and the dropped answer. The 500 names the hub "x", which must
    // not show.
    test::await(people->loadConnection());
    test::await(people->loadConnection());
    EXPECT_EQ(people->hubSpot(), northside);
    test::await(people->loadConnection());
    // A successful answer replaces the whole value: "connected" is missing and reads as false, and
    // "May" is no date, so nothing of the older connection is carried over.
    EXPECT_EQ(people->hubSpot(), (Team::Connection { false, "Southside", std::nullopt }));
    EXPECT_EQ(backend.requests("POST", connection).at(0).body, R"({"seat_key":"seat-1"})");
}

TEST_F(TeamTest, TheConnectAddressCarriesTheSeatKeyAlone)
{
    EXPECT_EQ(people->connectURL(), std::nullopt);
    // Each sign here would break a query if left as it is: a plus can be read as a space, an
    // ampersand would start a new item, and é takes two bytes in UTF-8.
    Keychain::set("a+b&c=d é/", Keychain::seatKey);
    const std::optional<QUrl> url = people->connectURL();
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(url->path(), "/functions/v1/hubspot/start");
    EXPECT_EQ(url->query(QUrl::FullyEncoded), "key=a%2Bb%26c%3Dd%20%C3%A9%2F");
    // Decoding must give back exactly one item, which shows that the ampersand did not split the
    // key.
    EXPECT_EQ(QUrlQuery(*url).queryItems(QUrl::FullyDecoded),
        (QList<QPair<QString, QString>> { { "key", "a+b&c=d é/" } }));
    EXPECT_EQ(backend.requests().size(), 0u);
}
