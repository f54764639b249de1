/*
 * Runs the session's build against a fake CRM: looking up cars for the builder or the comparison,
 * turning the chosen extras into quote lines, and carrying them to the filed visit. Two deals are
 * put in the CRM first, and look-ups then run as background coroutines that report through an
 * optional. The overlap tests hold the searches at the CRM and let them go one by one, which makes
 * the order of the answers certain. State is read back through the session's build object, and the
 * last test makes its edits through QML before it confirms the visit.
 */
#include "controller_test_crm.h"
#include "desk_fixture.h"

#include "app_modules.h"

#include <QQmlComponent>
#include <QQmlEngine>

#include <gtest/gtest.h>

#include <functional>

namespace kestrove {
namespace {

using fakes::FakeHubSpot;
using test::ControllerFixture;

class Build : public test::DeskTest {
protected:
    void beforeMake() override
    {
        // The tests type AB12CD to find 101 and EF34GH to find 202; a reference in neither name,
        // such as ZZ99ZZ, finds nothing until a test adds a deal for it.
        addDeal("101", "AB12CD - Cy Dow");
        addDeal("202", "EF34GH - Di Ray");
    }

    // Runs a look-up to its end in the background; `found` is set to what it gave when it ends.
    void lookUp(const QString& reference, bool comparing, std::optional<bool>* found = nullptr)
    {
        // The lambda captures nothing and takes what it needs as parameters, because a coroutine
        // copies its parameters into its own frame, while captures would go with this temporary
        // lambda as soon as the call returns. The session and `found` are still only referred to,
        // so both must outlive the look-up.
        [](SessionViewModel& session, QString reference, bool comparing, std::optional<bool>* found) -> QCoro::Task<> {
            const bool taken = co_await session.loadBuilderDeal(reference, comparing);
            if (found)
                *found = taken;
        }(*session, reference, comparing, found);
    }

    std::optional<bool> lookUpToTheEnd(const QString& reference, bool comparing)
    {
        // Empty means the look-up has not ended, which differs from false, where it ended without
        // taking a car. A comparison with either bool therefore fails on a look-up that never
        // ended.
        std::optional<bool> found;
        lookUp(reference, comparing, &found);
        EXPECT_TRUE(ControllerFixture::waitUntil([&] { return found.has_value(); }));
        return found;
    }

    // Keeps the order of the deals, so a comparison with a list of ids checks their order as well.
    static QStringList ids(const std::vector<HubSpotDeal>& deals)
    {
        QStringList found;
        for (const HubSpotDeal& deal : deals)
            found << deal.id();
        return found;
    }
};

struct LookUpCase {
    const char* name;
    // Runs after the earlier problem is set and before the look-up starts.
    std::function<void(test::ControllerFixture&, SessionViewModel&)> arrange;
    QString typed;
    // Also decides what the look-up must return: true when an id stands here, false when it is
    // empty.
    std::optional<QString> loaded; // the builder's deal afterwards
    // Empty means the problem left by an earlier look-up must be gone afterwards.
    std::optional<QString> problem; // the whole line
};

class BuilderLookUp : public Build, public ::testing::WithParamInterface<LookUpCase> { };

TEST_P(BuilderLookUp, LandsInTheBuilderOrSaysWhatWentWrong)
{
    const LookUpCase& c = GetParam();
    session->build()->setBuilderDeal(std::nullopt);
    // A stale message tells the cases apart: a look-up that finds its car must clear it, one that
    // fails must replace it, and a blank one must leave it as it was.
    session->build()->setBuilderProblem(QStringLiteral("An earlier look-up failed."));
    c.arrange(fixture, *session);
    EXPECT_EQ(lookUpToTheEnd(c.typed, false), c.loaded.has_value());
    EXPECT_FALSE(session->build()->builderLoading());
    const std::optional<HubSpotDeal>& loaded = session->build()->builderDeal();
    // The id is read only when a deal is loaded, so a case that expects none compares two empty
    // optionals.
    EXPECT_EQ(loaded ? std::optional(loaded->id()) : std::nullopt, c.loaded);
    EXPECT_EQ(session->build()->builderProblem(), c.problem);
    EXPECT_TRUE(session->build()->compared().empty());
}

// What is typed is trimmed and put in upper case before it is used or shown: " ab12cd\n" finds
// 101, and " zz99zz " is reported as ZZ99ZZ. The blank case trims to nothing, so it counts as no
// look-up: it returns false and the earlier message stays.
INSTANTIATE_TEST_SUITE_P(Answers, BuilderLookUp,
    ::testing::Values(
        LookUpCase { "found", [](test::ControllerFixture&, SessionViewModel&) {}, " ab12cd\n", "101", std::nullopt },
        LookUpCase { "no_match", [](test::ControllerFixture&, SessionViewModel&) {}, " zz99zz ", std::nullopt,
            "Nothing in HubSpot matches ZZ99ZZ." },
        LookUpCase { "crm_failure",
            [](test::ControllerFixture& fixture, SessionViewModel&) {
                // The failure is the CRM's own answer, so the line must carry both its status and
                // its message.
                fixture.hubspot.script("POST", FakeHubSpot::dealSearch, FakeHubSpot::error(400, "Bad search"));
            },
            "ab12cd", std::nullopt, "HubSpot returned 400: Bad search" },
        LookUpCase { "not_connected",
            [](test::ControllerFixture&, SessionViewModel& session) { session.readiness()->setHubSpotToken(QString()); },
            "ab12cd", std::nullopt, "Not connected to HubSpot" },
        LookUpCase { "blank", [](test::ControllerFixture&, SessionViewModel&) {}, " \n", std::nullopt,
            "An earlier look-up failed." }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Build, ComparingAddsEachCarOnceAndLeavesTheBuilderAlone)
{
    // 101 is loaded into the builder first, so that adding 101 twice and then 202 can show that an
    // add neither replaces the loaded car nor repeats one already compared.
    lookUpToTheEnd("ab12cd", false);
    lookUpToTheEnd("ab12cd", true);
    lookUpToTheEnd("AB12CD", true);
    lookUpToTheEnd("ef34gh", true);
    EXPECT_EQ(ids(session->build()->compared()), QStringList({ "101", "202" }));
    EXPECT_EQ(session->build()->builderDeal()->id(), "101");
    // Removal goes by the deal's id, not by the reference that was typed.
    session->build()->removeCompared("101");
    EXPECT_EQ(ids(session->build()->compared()), QStringList({ "202" }));
}

struct OverlapCase {
    const char* name;
    bool firstComparing; // AB12CD (101) is asked for first
    bool secondComparing; // then EF34GH (202), before the first answers
    bool firstAnswersFirst;
    std::optional<QString> loaded; // the builder's deal afterwards
    QStringList compared;
    // False only where a newer load has overtaken an older one. A newer add does not overtake a
    // load, nor a newer load an add, so in those cases both cars are taken.
    bool firstTaken; // what the first look-up gives: whether its car was taken
};

class OverlappingLookUps : public Build, public ::testing::WithParamInterface<OverlapCase> { };

// Only the loaded car is the newest's; every car added to the comparison stays, in the order the
// answers came; the builder loads until the last look-up has its answer.
TEST_P(OverlappingLookUps, TheLoadedCarIsTheNewestAndEveryAddedCarStays)
{
    const OverlapCase& c = GetParam();
    // Wraps the usual search, so a held search still gets its ordinary answer once it is let go.
    test::HeldSearches searches(dealSearch());
    searches.hold("AB12CD");
    searches.hold("EF34GH");
    fixture.hubspot.handle("POST", FakeHubSpot::dealSearch, searches.handler());
    std::optional<bool> first;
    std::optional<bool> second;
    lookUp("ab12cd", c.firstComparing, &first);
    lookUp("ef34gh", c.secondComparing, &second);
    // Both searches must be at the CRM before either is let go; otherwise the first look-up could
    // end before the second began, and nothing would overlap.
    ASSERT_TRUE(ControllerFixture::waitUntil([&] { return searches.arrived() == 2; }));
    EXPECT_TRUE(session->build()->builderLoading());

    // Waits for the look-up itself to end, not just for its search to be let go, so the next
    // answer cannot overtake this one.
    const auto answer = [&](const QString& text, std::optional<bool>& done) {
        searches.letGo(text);
        ASSERT_TRUE(ControllerFixture::waitUntil([&] { return done.has_value(); }));
    };
    if (c.firstAnswersFirst) {
        answer("AB12CD", first);
        EXPECT_TRUE(session->build()->builderLoading());
        answer("EF34GH", second);
    } else {
        answer("EF34GH", second);
        // The newer look-up is done, but the older one still waits for its answer, so the builder
        // must go on loading even if the car it will keep is already there.
        EXPECT_TRUE(session->build()->builderLoading());
        answer("AB12CD", first);
    }
    const std::optional<HubSpotDeal>& loaded = session->build()->builderDeal();
    EXPECT_EQ(loaded ? std::optional(loaded->id()) : std::nullopt, c.loaded);
    EXPECT_EQ(ids(session->build()->compared()), c.compared);
    EXPECT_EQ(*first, c.firstTaken);
    EXPECT_TRUE(*second);
    EXPECT_FALSE(session->build()->builderLoading());
    EXPECT_EQ(session->build()->builderProblem(), std::nullopt);
    // Puts the plain search back while `searches` still exists, so that a later request does not
    // reach a handler made from it.
    fixture.hubspot.handle("POST", FakeHubSpot::dealSearch, dealSearch());
}

// In two_loads_newer_answers_first, 202 lands, then the answer for 101 comes and is dropped: the
// builder keeps 202 and the first look-up gives false. With two adds in the same order both stay,
// as 202 then 101, because the list follows the answers and not the requests.
INSTANTIATE_TEST_SUITE_P(Orders, OverlappingLookUps,
    ::testing::Values(OverlapCase { "two_loads_older_answers_first", false, false, true, "202", {}, false },
        OverlapCase { "two_loads_newer_answers_first", false, false, false, "202", {}, false },
        OverlapCase { "two_adds_older_answers_first", true, true, true, std::nullopt, { "101", "202" }, true },
        OverlapCase { "two_adds_newer_answers_first", true, true, false, std::nullopt, { "202", "101" }, true },
        OverlapCase { "a_load_then_an_add_load_answers_first", false, true, true, "101", { "202" }, true },
        OverlapCase { "a_load_then_an_add_add_answers_first", false, true, false, "101", { "202" }, true },
        OverlapCase { "an_add_then_a_load", true, false, true, "202", { "101" }, true }),
    [](const auto& info) { return std::string(info.param.name); });

class ComparisonAdds : public Build, public ::testing::WithParamInterface<bool> { };

// An add that fails keeps its message when another add succeeds, whichever answers first, until
// the same reference is added; a failed add again leaves it one message.
TEST_P(ComparisonAdds, EachFailedAddKeepsItsMessageUntilItsCarIsAdded)
{
    const bool failedAnswersFirst = GetParam();
    test::HeldSearches searches(dealSearch());
    searches.hold("ZZ99ZZ");
    searches.hold("EF34GH");
    fixture.hubspot.handle("POST", FakeHubSpot::dealSearch, searches.handler());
    std::optional<bool> failed;
    std::optional<bool> added;
    lookUp("zz99zz", true, &failed);
    lookUp("ef34gh", true, &added);
    ASSERT_TRUE(ControllerFixture::waitUntil([&] { return searches.arrived() == 2; }));
    const auto answer = [&](const QString& text, std::optional<bool>& done) {
        searches.letGo(text);
        ASSERT_TRUE(ControllerFixture::waitUntil([&] { return done.has_value(); }));
    };
    // Each text must be paired with its own optional. Both branches are variables, so the choice
    // between them is a reference to one of them, and `answer` waits on the one its look-up fills.
    answer(failedAnswersFirst ? "ZZ99ZZ" : "EF34GH", failedAnswersFirst ? failed : added);
    answer(failedAnswersFirst ? "EF34GH" : "ZZ99ZZ", failedAnswersFirst ? added : failed);
    // The look-ups from here on go through without being held, ZZ99ZZ among them.
    fixture.hubspot.handle("POST", FakeHubSpot::dealSearch, dealSearch());
    EXPECT_FALSE(*failed);
    EXPECT_TRUE(*added);
    EXPECT_EQ(ids(session->build()->compared()), QStringList({ "202" }));
    // A problem is kept under the reference in upper case, together with its message.
    const std::vector<BuildState::ComparisonProblem> notFound { { "ZZ99ZZ", "Nothing in HubSpot matches ZZ99ZZ." } };
    EXPECT_EQ(session->build()->comparisonProblems(), notFound);

    lookUpToTheEnd("ab12cd", true);
    EXPECT_EQ(session->build()->comparisonProblems(), notFound);
    // The spaces and lower case still name ZZ99ZZ, so the second failure must not add a second
    // entry.
    lookUpToTheEnd(" zz99zz ", true);
    EXPECT_EQ(session->build()->comparisonProblems(), notFound);

    // Only now does ZZ99ZZ match a deal; the same reference then succeeds, which takes its message
    // away and puts 303 last in the comparison.
    addDeal("303", "ZZ99ZZ - Bo Lee");
    lookUpToTheEnd("zz99zz", true);
    EXPECT_EQ(ids(session->build()->compared()), QStringList({ "202", "101", "303" }));
    EXPECT_TRUE(session->build()->comparisonProblems().empty());
}

INSTANTIATE_TEST_SUITE_P(Orders, ComparisonAdds, ::testing::Bool(),
    [](const auto& info) { return info.param ? "failed_answers_first" : "added_answers_first"; });

TEST_F(Build, AFailedAddsMessageGoesWhenLetGoOrWhenTheComparisonIsLeft)
{
    lookUpToTheEnd("zz99zz", true);
    lookUpToTheEnd("yy88yy", true);
    ASSERT_EQ(session->build()->comparisonProblems().size(), 2u);
    // Takes the reference as it is kept, in upper case, and must leave the other message alone.
    session->build()->dismissComparisonProblem("ZZ99ZZ");
    const std::vector<BuildState::ComparisonProblem> left { { "YY88YY", "Nothing in HubSpot matches YY88YY." } };
    EXPECT_EQ(session->build()->comparisonProblems(), left);
    session->build()->leaveComparison();
    EXPECT_TRUE(session->build()->comparisonProblems().empty());
    // A car looked up for the builder itself is no add to the comparison.
    lookUpToTheEnd("zz99zz", false);
    EXPECT_TRUE(session->build()->comparisonProblems().empty());
    // The same failure goes to the builder's own problem line when the look-up was not for the
    // comparison.
    EXPECT_EQ(session->build()->builderProblem(), "Nothing in HubSpot matches ZZ99ZZ.");
}

TEST_F(Build, TheBuildMakesItsLinesInOrderAndTheWorksheetLeadsTheCommitments)
{
    BuildState& build = *session->build();
    // The parts are set in the reverse of the order their lines must come out in, so the order
    // cannot come from the calls. The two options must also come out as Dashcam, then Tint,
    // although Tint is given first.
    build.setChosenOptions({ { "Tint", VASCatalogue::Option("Tint", "Tint — full car", 695, 200) },
        { "Dashcam", VASCatalogue::Option("Dashcam", "Dashcam — front", 799, 300) } });
    build.setPlates(VASCatalogue::Option("Plates", "Custom plates", 450, 300));
    build.setServicing(DriveAway::Term("3 years", 36, 1290));
    build.setWarranty(DriveAway::Term("2 years", 24, 2149));
    build.setChosenBundle(VASBundle("Protect", {}, 1990, 2500, 700, false));
    // One of the numbers given to each part is the line's amount: 695 and not 200 for the tint,
    // 1290 and not 36 for the service plan, 1990 and not 2500 or 700 for the bundle.
    const std::vector<QuoteLine> built { { "Protect", 1990, false }, { "Warranty — 2 years", 2149, false },
        { "Service plan — 3 years", 1290, false }, { "Custom plates", 450, false }, { "Dashcam — front", 799, false },
        { "Tint — full car", 695, false } };
    EXPECT_EQ(session->builtExtras(), built);

    build.setWorksheetAmount(0, 5000);
    build.setWorksheetAmount(2, 80);
    // Only the worksheet rows given an amount, 0 and 2, make lines; the rows left alone are
    // absent. The worksheet's lines come before everything built.
    std::vector<QuoteLine> agreed { { "Trade-in", 5000, true }, { "Full tank", 80, false } };
    agreed.insert(agreed.end(), built.begin(), built.end());
    EXPECT_EQ(session->commitments(), agreed);

    session->clearTheBuild();
    EXPECT_TRUE(session->builtExtras().empty());
    // Read through the reference taken at the start, so clearing has to reset the same object
    // rather than put a new one in its place.
    EXPECT_EQ(build.worksheet(), BuildState::startingWorksheet());
}

TEST_F(Build, TheBuiltCarIsNamedOnlyWhenItIsNotTheCustomersOwn)
{
    BuildState& build = *session->build();
    EXPECT_EQ(session->builtVehicleName(), std::nullopt);
    // The stray spaces are there to be trimmed, and the year, given last, must come first in the
    // name.
    HubSpotDeal car("202", "EF34GH - Di Ray", std::nullopt, std::nullopt, false, std::nullopt,
        HubSpotDeal::Vehicle(QStringLiteral(" Toyota"), QStringLiteral("Hilux SR5 "), QStringLiteral("2019"),
            std::nullopt, std::nullopt, std::nullopt, std::nullopt),
        std::nullopt);
    build.setBuilderDeal(car);
    EXPECT_EQ(session->builtVehicleName(), "2019 Toyota Hilux SR5");
    // The customer's deal now has the same id as the builder's, so the car is the customer's own
    // and gets no name; taking the deal off the desk below removes that reason.
    session->desk()->setCurrentDeal(car);
    EXPECT_EQ(session->builtVehicleName(), std::nullopt);
    session->desk()->setCurrentDeal(std::nullopt);
    // A missing model and a blank year must drop out without leaving spaces, so that the name is
    // just "Mazda".
    car.vehicle = HubSpotDeal::Vehicle(QStringLiteral("Mazda"), std::nullopt, QStringLiteral("  "), std::nullopt,
        std::nullopt, std::nullopt, std::nullopt);
    build.setBuilderDeal(car);
    EXPECT_EQ(session->builtVehicleName(), "Mazda");
}

// What the screens do through QML: edit one part of a field with a view handed back, start and
// finish a customer; the sheet that shows then carries the edits to the visit.
TEST_F(Build, ScreensEditTheBuildThroughQml)
{
    session->build()->setCompared({ HubSpotDeal("101", "AB12CD - Cy Dow", std::nullopt, std::nullopt, false,
                                        std::nullopt, std::nullopt, std::nullopt),
        HubSpotDeal("202", "EF34GH - Di Ray", std::nullopt, std::nullopt, false, std::nullopt, std::nullopt,
            std::nullopt) });
    const VASCatalogue::Option tint("Tint", "Tint — full car", 695, 200);
    session->build()->setChosenOptions({ { "Tint", tint } });
    session->build()->setPlates(VASCatalogue::Option("Plates", "Custom plates", 450, 300));

    // Declared before the component and the object made from it, so it is destroyed after both of
    // them.
    QQmlEngine engine;
    importApplicationModules(engine);
    QQmlComponent component(&engine);
    // In `edit`, undefined stands for no choice and takes away the tint and the plates. The tint
    // is chosen under the key "Dashcam" on purpose, to show that the key given counts and not the
    // option's own.
    component.setData(R"(
        import QtQml
        import Kestrove.Controller
        QtObject {
            required property SessionViewModel session
            required property var tint
            property bool started: false
            function edit() {
                session.build.setWorksheetAmount(3, 120)
                session.build.chooseOption("Dashcam", tint)
                session.build.chooseOption("Tint", undefined)
                session.build.choosePlates(undefined)
                session.build.removeCompared("101")
                started = session.addCustomer("", true)
            }
            function finish() { session.toggleRecording() }
        }
    )",
        QUrl());
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    // Required properties must have their values when the object is made, so they are passed here
    // and not set afterwards. The caller owns the object, hence the unique_ptr.
    std::unique_ptr<QObject> screen(
        component.createWithInitialProperties(
            { { "session", QVariant::fromValue(session) }, { "tint", QVariant::fromValue(OptionRecord(tint)) } }));
    ASSERT_TRUE(screen) << component.errorString().toStdString();

    // The object lives in this thread, so the call is direct and the edits are made by the time it
    // returns.
    QMetaObject::invokeMethod(screen.get(), "edit");
    BuildState& build = *session->build();
    EXPECT_EQ(build.worksheet()[3].amount, 120);
    EXPECT_EQ(build.chosenOptions().keys(), QStringList({ "Dashcam" }));
    EXPECT_EQ(build.chosenOptions().constFind("Dashcam")->label, "Tint — full car");
    EXPECT_EQ(build.plates(), std::nullopt);
    EXPECT_EQ(ids(build.compared()), QStringList({ "202" }));
    EXPECT_TRUE(screen->property("started").toBool());
    speak(3);

    QMetaObject::invokeMethod(screen.get(), "finish");
    // The sheet is looked at only once the visit is in the queue, and the edits to it below must
    // come before the confirmation.
    ASSERT_TRUE(queuedCount(1));
    ASSERT_TRUE(build.confirming());
    build.setConfirmingPromise("Rego sorted");
    // Replaces the 120 set through QML, so the 150 in the filed visit shows that the sheet's
    // amount is the one that counts.
    build.setConfirmingLineAmount(3, 150);
    build.setConfirmingOutcome(QStringLiteral("sold"));
    session->confirmCommitments(build.confirming()->id);
    EXPECT_EQ(build.confirming(), std::nullopt);
    const QueuedSession visit = queued().front();
    EXPECT_EQ(visit.salesPromise, "Rego sorted");
    EXPECT_EQ(visit.outcome, QueuedSession::Outcome::sold);
    // The cleared plates and the untouched rows leave no line, and the option keeps its own label
    // although it was chosen under "Dashcam".
    const std::vector<QueuedSession::WorksheetLine> agreed { { "Additional", 150, false },
        { "Tint — full car", 695, false } };
    EXPECT_EQ(visit.worksheet, agreed);
}

} // namespace
} // namespace kestrove
