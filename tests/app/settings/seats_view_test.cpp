/*
 * Covers the seats sheet in two layers. The SeatsRules tests call SeatsView's static functions
 * with plain values, which settles the texts, the controls of a row, the search and the email
 * check without any backend. The SeatsModelTest cases put a SeatsModel over a controller on fakes:
 * a scripted team answer fills the roster, an action on the view becomes a request, and the test
 * reads back both the view's texts and what the backend received. Each of them loads a roster
 * first, because that answer says whether the viewer is the owner and which tiers there are.
 */
#include "seats_view.h"

#include "controller_fixture.h"

#include <QJsonArray>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace kestrove {
namespace {

using fakes::Answer;
using fakes::FakeBackend;
using Person = Team::Person;

const QString teamRoute = FakeBackend::procedure("team");
const QString addRoute = FakeBackend::procedure("seat_add");
const QString stopRoute = FakeBackend::procedure("seat_stop");

// The defaults give a seat that is on and was never used, the one combination whose last-seen text
// warns.
Person seat(const QString& id, const QString& email, bool active = true, std::optional<QDateTime> lastSeen = {})
{
    Person person;
    person.id = id;
    person.email = email;
    person.active = active;
    person.lastSeen = lastSeen;
    return person;
}

// The id is the lower-cased name, so people in one list need different names. The address may be
// missing, as it can be in the CRM.
SalesPerson rep(const QString& name, std::optional<QString> email)
{
    return SalesPerson(name.toLower(), name, std::move(email));
}

QStringList names(const std::vector<SalesPerson>& people)
{
    QStringList names;
    for (const SalesPerson& person : people)
        names.append(person.name);
    return names;
}

TEST(SeatsRules, LastSeen)
{
    // Locale, time and zone are fixed, so the expected texts do not depend on the computer or the
    // day the test runs.
    const QLocale australia(QLocale::English, QLocale::Australia);
    const QDateTime now(QDate(2026, 12, 14), QTime(9, 0), QTimeZone("Australia/Brisbane"));
    struct Case {
        Person person;
        QString text;
        bool warns;
    };
    // Age counts in full days, not by calendar date: 23 hours before 9:00 on 14 December is 10:00
    // on the 13th and reads "today", while 30 hours before is 3:00 on that same 13th and reads
    // "yesterday". At 29 days the text still counts; at 30 it turns into the date, 14 November.
    const std::vector<Case> cases {
        // 23 hours ago was the day before, yet less than a day.
        { seat("a", "a@x.com", true, now.addSecs(-23 * 3600)), "today", false },
        { seat("b", "b@x.com", true, now.addSecs(-30 * 3600)), "yesterday", false },
        { seat("c", "c@x.com", true, now.addDays(-2)), "2 days ago", false },
        { seat("d", "d@x.com", true, now.addDays(-29)), "29 days ago", false },
        { seat("e", "e@x.com", true, now.addDays(-30)), "14 Nov 2026", false },
        { seat("f", "f@x.com", true, now.addSecs(3600)), "today", false },
        { seat("g", "g@x.com", false, now.addDays(-2)), "\u2014", false },
        { seat("h", "h@x.com", true), "never", true },
        { seat("i", "i@x.com", false), "\u2014", false },
    };
    for (const Case& c : cases) {
        // A time ahead of the clock (f) reads "today" instead of a negative age. A seat that is
        // off shows a dash whether it was ever used (g) or not (i), and neither of them warns.
        EXPECT_EQ(SeatsView::lastSeen(c.person, now, australia), c.text) << c.person.id.toStdString();
        EXPECT_EQ(SeatsView::lastSeenWarns(c.person), c.warns) << c.person.id.toStdString();
    }
}

TEST(SeatsRules, TheControlsOfARow)
{
    using A = SeatsView::Action;
    // The first argument says whether the viewer is the owner, the second whether the seat is on.
    // An owner gets a menu for a seat that is on, where another manager gets a plain button; a
    // seat that is off can just be given back, by either.
    EXPECT_EQ(SeatsView::action(true, true), A::menu);
    EXPECT_EQ(SeatsView::action(true, false), A::giveBack);
    EXPECT_EQ(SeatsView::action(false, true), A::takeBack);
    EXPECT_EQ(SeatsView::action(false, false), A::giveBack);

    // Three conditions must hold together: the viewer is the owner, the seat is on and there are
    // tiers. The last of these four lines is the viewer who is not the owner.
    EXPECT_TRUE(SeatsView::showsPlanMenu(true, true, true));
    EXPECT_FALSE(SeatsView::showsPlanMenu(true, false, true)); // a seat that is off shows text
    EXPECT_FALSE(SeatsView::showsPlanMenu(true, true, false)); // no tiers to offer
    EXPECT_FALSE(SeatsView::showsPlanMenu(false, true, true));

    // Each word gets a capital first letter and the rest in lower case, however the backend spells
    // the plan.
    EXPECT_EQ(SeatsView::planText("bridgetop"), "Bridgetop");
    EXPECT_EQ(SeatsView::planText("MANAGER plus"), "Manager Plus");
}

TEST(SeatsRules, OwnOrOwnersSeatAsksFirst)
{
    using C = SeatsView::Confirmation;
    Person owner = seat("o", "boss@northside.com.au");
    owner.bills = true;
    // This address and the holder's below differ in capitals and outer spaces, and must still
    // count as the same person.
    const Person me = seat("m", " Sam@Northside.com.au");
    const Person other = seat("r", "lee@northside.com.au");
    const std::optional<QString> holder = "sam@northside.com.au ";
    EXPECT_EQ(SeatsView::confirmation(me, holder), C::ownSeat);
    EXPECT_EQ(SeatsView::confirmation(owner, holder), C::ownersSeat);
    EXPECT_EQ(SeatsView::confirmation(other, holder), std::nullopt);
    // Without a known holder no seat can be the viewer's own, so nothing is asked on that ground.
    EXPECT_EQ(SeatsView::confirmation(other, std::nullopt), std::nullopt);
    EXPECT_EQ(SeatsView::confirmationTitle(C::ownSeat), "Take back your own seat?");
    EXPECT_EQ(SeatsView::confirmationMessage(C::ownersSeat), "The owner can't open Kestrove until it's given back.");
}

TEST(SeatsRules, WhoCanBePicked)
{
    const std::vector<SalesPerson> crm { rep("Ana Ruiz", "ana@northside.com.au"), rep("Ben Ng", std::nullopt),
        rep("Cara Holt", "CARA@northside.com.au"), rep("Dev Pal", ""), rep("Eli Moss", "eli@northside.com.au") };
    // Cara's seat differs in letter case only; a seat that is off counts as well.
    const QList<Person> seats { seat("1", "cara@Northside.com.au"), seat("2", "eli@northside.com.au", false) };
    // Of the five people, Ben and Dev have no address to give a seat to. Cara and Eli already have
    // seats, which leaves Ana; with no seats taken, the same list leaves three.
    EXPECT_EQ(names(SeatsView::pickable(crm, seats)), (QStringList { "Ana Ruiz" }));
    EXPECT_EQ(names(SeatsView::pickable(crm, {})), (QStringList { "Ana Ruiz", "Cara Holt", "Eli Moss" }));
}

TEST(SeatsRules, SearchingOneAtATimeAndSeveralAtOnce)
{
    std::vector<SalesPerson> crm;
    for (int i = 1; i <= 8; ++i)
        crm.push_back(rep(QStringLiteral("Sam %1").arg(i), QStringLiteral("sam%1@northside.com.au").arg(i)));
    // The accented capital shows that lower-casing reaches beyond ASCII: the search for its small
    // form below has to find her.
    crm.push_back(rep("\u00c9lise Roy", "elise@northside.com.au"));

    // One character is too little to search with when adding one person, although eight names
    // contain it.
    EXPECT_TRUE(SeatsView::matches(crm, "s").empty());
    EXPECT_EQ(SeatsView::matches(crm, "\u00a0\tsA ").size(), 8u); // trimmed and lower-cased
    EXPECT_EQ(names(SeatsView::matches(crm, "\u00e9l")), (QStringList { "\u00c9lise Roy" }));
    EXPECT_EQ(SeatsView::matches(crm, "\nsa").size(), 0u); // a line break is not trimmed
    // Two characters as a reader counts them, however they are encoded.
    EXPECT_EQ(SeatsView::characters("e\u0301"), 1);
    // A letter and its combining accent are two code units but one character, so this search is as
    // short as the single "s" above and finds nobody.
    EXPECT_TRUE(SeatsView::matches(crm, "e\u0301").empty());

    // The list for ticking several people works differently: an empty search shows all nine, and a
    // single character already filters.
    EXPECT_EQ(SeatsView::listed(crm, "").size(), 9u);
    EXPECT_EQ(names(SeatsView::listed(crm, "8")), (QStringList { "Sam 8" }));

    struct Case {
        int matches;
        QString more;
    };
    // Six is the limit: up to there the text stays empty, beyond it the text gives the remainder,
    // so 7 - 6 = 1 and 8 - 6 = 2.
    for (const Case& c : std::vector<Case> { { 1, "" }, { 2, "" }, { 6, "" }, { 7, "1 more \u2014 keep typing." },
             { 8, "2 more \u2014 keep typing." } })
        EXPECT_EQ(SeatsView::moreText(c.matches), c.more);

    // The argument tells an empty result from a CRM that could not be read, where adding by email
    // is the way on.
    EXPECT_EQ(SeatsView::nobodyText(true), "Nobody by that name without a seat.");
    EXPECT_EQ(SeatsView::nobodyText(false), "Couldn't reach HubSpot. Add them by email instead.");
}

TEST(SeatsRules, TheSelectionSummaryAndTitles)
{
    // The default tier is found by name without regard to case, not by position, and shown in the
    // backend's spelling. Where it is missing the choice falls to Recorder, here the first in the
    // list; with no tiers at all the summary leaves out the dot and the name.
    const QList<Team::Tier> tiers { { "Recorder" }, { "BridgeTop" }, { "Manager" } };
    const QList<Team::Tier> without { { "Recorder" }, { "Manager" } };
    // With nobody ticked the tier is left out and the text is a prompt instead.
    EXPECT_EQ(SeatsView::selectionSummary(0, SeatsView::defaultTier(tiers)), "Tick everyone who needs a seat.");
    EXPECT_EQ(SeatsView::selectionSummary(3, SeatsView::defaultTier(tiers)), "3 selected \u00b7 BridgeTop");
    EXPECT_EQ(SeatsView::selectionSummary(3, SeatsView::defaultTier(without)), "3 selected \u00b7 Recorder");
    EXPECT_EQ(SeatsView::selectionSummary(1, SeatsView::defaultTier({})), "1 selected");

    EXPECT_EQ(SeatsView::addManyTitle(1), "Add 1 person");
    EXPECT_EQ(SeatsView::addManyTitle(4), "Add 4 people");
    Person named = seat("1", "jo@x.com.au");
    // The address stands in for the name until there is one.
    EXPECT_EQ(SeatsView::freshTitle(named), "jo@x.com.au is on.");
    named.name = "Jo";
    EXPECT_EQ(SeatsView::freshTitle(named), "Jo is on.");
}

TEST(SeatsRules, TheEmailCheck)
{
    struct Case {
        QString typed;
        bool passes;
    };
    // Each failing address breaks one rule: no dot after the @, a space inside, a second @,
    // nothing before the @. In "jo.x@com" the dot is there, but on the wrong side.
    const std::vector<Case> cases { { " jo@x.com.au ", true }, { "\njo@x.com.au\r\n", true }, { "jo@x", false },
        { "jo x@y.com", false }, { "a@b@c.com", false }, { "@x.com", false }, { "jo.x@com", false },
        { "", false } };
    // The check expects text that sendable has trimmed. Unlike the search, sendable also takes
    // line breaks off both ends, so a pasted address with a trailing one passes.
    for (const Case& c : cases)
        EXPECT_EQ(SeatsView::looksLikeEmail(SeatsView::sendable(c.typed)), c.passes) << c.typed.toStdString();
    EXPECT_EQ(SeatsView::sendable(" jo@x.com.au\t"), "jo@x.com.au");
}

// The sheet over a controller on the fakes, signed in as Sam, who may manage seats.
class SeatsModelTest : public ::testing::Test {
protected:
    test::ControllerFixture fixture;
    // Declared after the fixture so that it is destroyed first, while the session it was given
    // still exists.
    SeatsModel view;

    void SetUp() override
    {
        fixture.make();
        fixture.signIn({ "Sam", "sam@northside.com.au", "Northside", std::nullopt, SeatSession::Tier::manager });
        test::ControllerFixture::settle();
        view.setSession(fixture.session.get());
    }

    void roster(bool owner, const QJsonArray& people)
    {
        // The tiers are listed for a viewer who is not the owner too, so a missing plan menu in a
        // test comes from the owner flag and not from a lack of tiers.
        fixture.backend.script("POST", teamRoute,
            Answer::json(QJsonObject { { "allowed", true }, { "owner", owner }, { "people", people },
                { "tiers", QJsonArray { QJsonObject { { "name", "Recorder" } }, QJsonObject { { "name", "Bridgetop" } } } } }));
        // Awaited, so the view's rows can be read as soon as this returns.
        test::await(fixture.team->load());
    }

    void crm(std::vector<SalesPerson> people) { fixture.session->readiness()->setSalesPeople(std::move(people)); }
};

TEST_F(SeatsModelTest, TheRosterRowsAndTheirControls)
{
    roster(false,
        QJsonArray { QJsonObject { { "id", "o" }, { "name", "Olive" }, { "email", "olive@n.com" }, { "active", true },
                         { "bills", true }, { "plan", "manager" } },
            QJsonObject { { "id", "r" }, { "email", "rick@n.com" }, { "active", false } },
            QJsonObject { { "id", "s" }, { "name", "Sam" }, { "email", "sam@northside.com.au" }, { "active", true },
                { "manages", true } } });
    QVariantList rows = view.rows();
    ASSERT_EQ(rows.size(), 3);
    QStringList actions;
    QStringList names;
    int dividers = 0;
    for (const QVariant& row : rows) {
        actions.append(row.toMap()["action"].toString());
        names.append(row.toMap()["actionName"].toString());
        // A row is followed by a divider unless it is the last, which makes two for three rows.
        dividers += row.toMap()["last"].toBool() ? 0 : 1;
        EXPECT_FALSE(row.toMap()["planMenu"].toBool());
    }
    EXPECT_EQ(actions, (QStringList { "Take back", "Give back", "Take back" }));
    // A screen reader hears whose seat each is; a seat without a name is its address's.
    EXPECT_EQ(names, (QStringList { "Take back Olive's seat", "Give back rick@n.com's seat", "Take back Sam's seat" }));
    EXPECT_EQ(dividers, 2);
    EXPECT_EQ(rows[1].toMap()["name"].toString(), "\u2014");
    EXPECT_EQ(rows[0].toMap()["plan"].toString(), "Manager");
    // Both counts leave out Rick, whose seat is off. Olive and Sam are on the floor, and as
    // neither has a last-seen time, the same two have never opened the app.
    EXPECT_EQ(view.onFloor(), 2);
    EXPECT_EQ(view.neverOpened(), 2);

    roster(true, QJsonArray { QJsonObject { { "id", "o" }, { "email", "olive@n.com" }, { "active", true } },
                     QJsonObject { { "id", "r" }, { "email", "rick@n.com" }, { "active", false } } });
    // rows is a copy taken from the earlier roster, so it has to be read again.
    rows = view.rows();
    EXPECT_EQ(rows[0].toMap()["action"].toString(), "menu");
    EXPECT_TRUE(rows[0].toMap()["planMenu"].toBool());
    EXPECT_EQ(rows[0].toMap()["manageText"].toString(), "Let them manage seats");
    // A row with a menu has no single action to name.
    EXPECT_EQ(rows[0].toMap()["actionName"].toString(), "");
    EXPECT_EQ(rows[1].toMap()["action"].toString(), "Give back");
    EXPECT_FALSE(rows[1].toMap()["planMenu"].toBool());
    EXPECT_EQ(view.tierNames(), (QStringList { "Recorder", "Bridgetop" }));
}

TEST_F(SeatsModelTest, TakingBackOnesOwnOrTheOwnersSeatAsksAndCancelSendsNothing)
{
    roster(true,
        QJsonArray { QJsonObject { { "id", "o" }, { "email", "olive@n.com" }, { "active", true }, { "bills", true } },
            QJsonObject { { "id", "s" }, { "email", "SAM@northside.com.au" }, { "active", true } },
            QJsonObject { { "id", "r" }, { "email", "rick@n.com" }, { "active", true } } });
    fixture.backend.script("POST", stopRoute, Answer::json(R"({"ok": true})"));

    view.takeSeatBack("s");
    ASSERT_TRUE(view.confirmingValue().isValid());
    EXPECT_EQ(view.confirmingValue().toMap()["title"].toString(), "Take back your own seat?");
    view.cancelTakeBack();
    // The row's button leads to the same question as the menu's take-back, so neither path can
    // skip it.
    view.toggleSeat("o");
    EXPECT_EQ(view.confirmingValue().toMap()["title"].toString(), "Take back the owner's seat?");
    view.cancelTakeBack();
    // Requests go out asynchronously, so a count of zero straight after the cancel would prove
    // little.
    test::ControllerFixture::settle();
    EXPECT_EQ(fixture.backend.count("POST", stopRoute), 0);

    // Anyone else's seat goes in one click; giving a seat back never asks.
    view.takeSeatBack("r");
    EXPECT_FALSE(view.confirmingValue().isValid());
    ASSERT_TRUE(test::ControllerFixture::waitUntil([&] { return fixture.backend.count("POST", stopRoute) == 1; }));

    // Sam's seat was cancelled above and is still on, so the toggle asks again, and this time the
    // answer is yes. It is the second request, after Rick's.
    view.toggleSeat("s");
    view.confirmTakeBack();
    ASSERT_TRUE(test::ControllerFixture::waitUntil([&] { return fixture.backend.count("POST", stopRoute) == 2; }));
    const auto sent = fixture.backend.requests("POST", stopRoute);
    EXPECT_EQ(sent[1].json().value("who").toString(), "s");
    // The fallback is true, so a request without on_off fails here instead of passing as false.
    EXPECT_FALSE(sent[1].json().value("on_off").toBool(true));
}

TEST_F(SeatsModelTest, ARefusalShowsUntilALaterActionSucceeds)
{
    roster(true, QJsonArray { QJsonObject { { "id", "r" }, { "email", "rick@n.com" }, { "active", true } } });
    // Answers are given in order: the first attempt is refused with a reason, the second succeeds.
    fixture.backend.script("POST", stopRoute,
        std::vector { Answer::json(R"({"ok": false, "why": "Seats are frozen this week."})"),
            Answer::json(R"({"ok": true})") });
    // changing() runs an action on the team and puts its refusal into problem. The person is
    // looked up inside the function, at the moment the action runs.
    test::await(view.changing([&](Team& team) { return team.set(fixture.team->people()[0], false); }));
    EXPECT_EQ(view.problem(), "Seats are frozen this week.");
    test::await(view.changing([&](Team& team) { return team.set(fixture.team->people()[0], false); }));
    EXPECT_EQ(view.problem(), std::nullopt);
}

TEST_F(SeatsModelTest, ABatchOfThreeWithOneRefused)
{
    roster(true, {});
    crm({ rep("Ana Ruiz", "ana@northside.com.au"), rep("Ben Ng", "ben@northside.com.au"),
        rep("Cara Holt", "cara@northside.com.au") });
    // A handler instead of a script, because the answer must depend on the address and not on the
    // order in which the three requests arrive.
    fixture.backend.handle("POST", addRoute, [](const fakes::RecordedRequest& request) {
        if (request.json().value("mail").toString() == "ben@northside.com.au")
            return Answer::json(R"({"ok": false, "why": "Ben already has a seat elsewhere."})");
        return Answer::json(R"({"ok": true, "key": "k"})");
    });
    view.setSeveral(true);
    view.tick("ana@northside.com.au");
    view.tick("ben@northside.com.au");
    view.tick("cara@northside.com.au");
    EXPECT_EQ(view.addManyTitle(), "Add 3 people");
    EXPECT_EQ(view.selectionSummary(), "3 selected \u00b7 Bridgetop");
    test::await(view.addingMany());

    // Three were ticked and Ben was refused, so 3 - 1 = 2 are on. His refusal does not stop the
    // batch: the count below shows that all three requests went out, and the ticks are cleared
    // even though one failed.
    EXPECT_EQ(view.bulkValue().toString(), "2 people are on. Nothing to send \u2014 they sign in with Google.");
    EXPECT_EQ(view.problem(), "Couldn't add: Ben Ng (Ben already has a seat elsewhere.)");
    EXPECT_EQ(view.chosenCount(), 0);
    EXPECT_FALSE(view.busy());
    EXPECT_EQ(fixture.backend.count("POST", addRoute), 3);

    // Changing the mode clears the ticks and keeps the search.
    view.setSearch("ca");
    // The batch left no ticks, so one is set again to give the change of mode something to clear.
    view.tick("cara@northside.com.au");
    view.setSeveral(false);
    EXPECT_EQ(view.chosenCount(), 0);
    EXPECT_EQ(view.search(), "ca");
}

TEST_F(SeatsModelTest, OneTickedAndAddedIsNamed)
{
    roster(true, {});
    crm({ rep("Ana Ruiz", "ana@northside.com.au"), rep("Ben Ng", "ben@northside.com.au") });
    fixture.backend.script("POST", addRoute, Answer::json(R"({"ok": true, "key": "k"})"));
    view.setSeveral(true);
    view.tick("ana@northside.com.au");
    EXPECT_EQ(view.addManyTitle(), "Add 1 person");
    test::await(view.addingMany());
    // A single success is named instead of counted.
    EXPECT_EQ(view.bulkValue().toString(), "Ana Ruiz is on. Nothing to send \u2014 they sign in with Google.");
    EXPECT_FALSE(view.problemValue().isValid());
}

TEST_F(SeatsModelTest, AnAddressIsTrimmedAndCheckedBeforeItIsSent)
{
    roster(true, {});
    fixture.backend.script("POST", addRoute, Answer::json(R"({"ok": true, "key": "k", "name": "Jo"})"));

    view.setName("Jo");
    // The space is inside the address, where trimming cannot remove it, so the check fails before
    // anything is sent.
    view.setEmail("jo x@northside.com.au");
    test::await(view.adding());
    EXPECT_EQ(view.problem(), SeatsView::badEmail);
    EXPECT_EQ(fixture.backend.count("POST", addRoute), 0);
    EXPECT_EQ(view.email(), "jo x@northside.com.au"); // kept as typed to mend

    // The name is trimmed like the address: the backend must receive plain "Jo".
    view.setName(" Jo\n");
    view.setEmail("  jo@northside.com.au\n");
    test::await(view.adding());
    // Exactly one request, so the rejected attempt before sent none. Asserted because the next
    // line takes the first element.
    ASSERT_EQ(fixture.backend.count("POST", addRoute), 1);
    const auto sent = fixture.backend.requests("POST", addRoute)[0].json();
    EXPECT_EQ(sent.value("who").toString(), "Jo");
    EXPECT_EQ(sent.value("mail").toString(), "jo@northside.com.au");
    // The success also clears the bad-address problem left by the first try, and the field is
    // emptied for the next person.
    EXPECT_FALSE(view.problemValue().isValid());
    EXPECT_EQ(view.freshTitleValue().toString(), "Jo is on.");
    EXPECT_EQ(view.email(), "");
}

TEST_F(SeatsModelTest, ABadAddressInABatchIsAFailureOfItsOwn)
{
    roster(true, {});
    // Ana's address lacks a dot after the @. She can still be ticked, as the check comes when the
    // batch is sent.
    crm({ rep("Ana Ruiz", "ana@northside"), rep("Ben Ng", "ben@northside.com.au") });
    fixture.backend.script("POST", addRoute, Answer::json(R"({"ok": true, "key": "k"})"));
    view.setSeveral(true);
    view.tick("ana@northside");
    view.tick("ben@northside.com.au");
    test::await(view.addingMany());
    EXPECT_EQ(view.bulkValue().toString(), "Ben Ng is on. Nothing to send \u2014 they sign in with Google.");
    EXPECT_EQ(view.problem(), "Couldn't add: Ana Ruiz (That doesn't look like an email address.)");
    // Ana's address was stopped before the backend, while Ben's still went out.
    EXPECT_EQ(fixture.backend.count("POST", addRoute), 1);
}

} // namespace
} // namespace kestrove
