/*
 * Checks the rules behind the panel of customers waiting on the floor: who still counts as
 * waiting, which site is in view, how long the longest unattended wait is, and which site pills
 * appear and what a tap on one does. The rules build on each other: long ungreeted waits are
 * dropped first, then the site filter picks from the rest, and the pill counts follow from both.
 * Each call is given its inputs, the time included, and the tests share no state but the fixed
 * noon.
 */
#include "floor_panel.h"

#include "dashboard_fixtures.h"

#include <gtest/gtest.h>

namespace kestrove {
namespace {

using test::at;
using test::greeting;
using test::waitingSince;
using FloorPanel::Greetings;
using FloorPanel::Picked;

// Keeps the order of the input, so comparing ids checks the order of a list as well as who is in
// it.
QStringList ids(const std::vector<WaitingCustomer>& people)
{
    QStringList list;
    for (const WaitingCustomer& person : people)
        list << person.id;
    return list;
}

// Stands for the present in each test here; waits are written as seconds back from it, so they
// come out the same on each run.
const QDateTime noon = at(12, 0);

TEST(FloorPanel, UngreetedCheckInsGoAfterNinetyWholeMinutesGreetedOnesStay)
{
    // The cut works on whole minutes: 89 minutes 59 seconds counts as 89 and stays, exactly 90
    // goes. A check-in ahead of now has no wait to exceed the limit and stays too.
    const std::vector<WaitingCustomer> waiting {
        waitingSince("a", noon.addSecs(-89 * 60 - 59)), // 89 whole minutes
        waitingSince("b", noon.addSecs(-90 * 60)),
        waitingSince("c", noon.addSecs(-5 * 3600)), // greeted three hours after check-in
        waitingSince("d", noon.addSecs(10 * 60)), // a check-in after `now`
    };
    // Greetings are looked up by the customer's id. "c" checked in at 07:00 and was greeted at
    // 10:00, and having been greeted outweighs the five hours.
    const Greetings greeted { { "c", greeting("c", noon.addSecs(-2 * 3600)) } };
    EXPECT_EQ(ids(FloorPanel::real(waiting, greeted, noon)), (QStringList { "a", "c", "d" }));
    // With no site given, the floor is the same list that the time cut leaves.
    EXPECT_EQ(ids(FloorPanel::onFloor(waiting, greeted, noon, std::nullopt)), (QStringList { "a", "c", "d" }));
    EXPECT_EQ(FloorPanel::buttonText(3), QStringLiteral("3 on the floor"));
    // At zero the number is left out of the button instead of reading "0 on the floor".
    EXPECT_EQ(FloorPanel::buttonText(0), QStringLiteral("On the floor"));
}

TEST(FloorPanel, SiteInView)
{
    const std::optional<QString> qld = QStringLiteral("QLD");
    const std::optional<QString> nsw = QStringLiteral("NSW");
    const struct {
        const char* name;
        bool manager;
        // Has two levels of optional: an empty outer one means nothing has been picked yet, while
        // a set outer one holding an empty site means All was picked. That is why the All case
        // spells out the inner optional.
        Picked picked;
        std::optional<QString> mySite;
        std::optional<QString> expected;
    } cases[] = {
        { "a rep follows their own site", false, std::nullopt, qld, qld },
        { "a rep's pick is ignored", false, Picked(nsw), qld, qld },
        { "a rep without a site sees all", false, std::nullopt, std::nullopt, std::nullopt },
        { "a manager's pick", true, Picked(nsw), qld, nsw },
        { "a manager's All", true, Picked(std::optional<QString>()), qld, std::nullopt },
        { "a manager before a pick", true, std::nullopt, qld, qld },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty result means all sites. The pick counts only for a manager; a rep, or a manager
        // who hasn't picked, gets their own site.
        EXPECT_EQ(FloorPanel::siteInView(c.manager, c.picked, c.mySite), c.expected);
    }
}

TEST(FloorPanel, OnlyTheSiteInViewAndEntriesWithoutAStateOnlyUnderAll)
{
    // "q2" belongs to QLD but is past the ninety minutes, so it is missing from the QLD list and
    // from the full one: the site filter never brings back what the cut removed.
    const std::vector<WaitingCustomer> waiting {
        waitingSince("q", noon.addSecs(-60), QStringLiteral("QLD")),
        waitingSince("n", noon.addSecs(-60), QStringLiteral("NSW")),
        waitingSince("x", noon.addSecs(-60)),
        waitingSince("q2", noon.addSecs(-95 * 60), QStringLiteral("QLD")), // gone: 95 minutes, not greeted
    };
    EXPECT_EQ(ids(FloorPanel::onFloor(waiting, {}, noon, QStringLiteral("QLD"))), (QStringList { "q" }));
    // Without a site there is no filter, so "x", which has no state, appears only here.
    EXPECT_EQ(ids(FloorPanel::onFloor(waiting, {}, noon, std::nullopt)), (QStringList { "q", "n", "x" }));
    // State codes compare exactly.
    EXPECT_TRUE(FloorPanel::onFloor(waiting, {}, noon, QStringLiteral("qld")).empty());
}

TEST(FloorPanel, LongestUnattendedWaitAndItsPill)
{
    // "g" has been greeted and so is passed over, even where its 80 minutes are the longest wait
    // in the list.
    const Greetings greeted { { "g", greeting("g", noon.addSecs(-3600)) } };
    const struct {
        const char* name;
        std::vector<WaitingCustomer> shown;
        // Empty means nobody is waiting unattended; 0 means somebody is, such as a check-in five
        // minutes ahead of now, whose wait is not allowed to go negative.
        std::optional<qint64> wait;
        // The pill starts at 20 whole minutes: 19 minutes 59 seconds counts as 19 and gives none.
        std::optional<QString> pill;
    } cases[] = {
        { "19 minutes", { waitingSince("a", noon.addSecs(-19 * 60 - 59)) }, 19, std::nullopt },
        { "20 minutes", { waitingSince("a", noon.addSecs(-20 * 60)), waitingSince("b", noon.addSecs(-5 * 60)) }, 20,
            QStringLiteral("20m") },
        { "the greeted one waited longest", { waitingSince("g", noon.addSecs(-80 * 60)),
            waitingSince("a", noon.addSecs(-25 * 60)) }, 25, QStringLiteral("25m") },
        { "everybody greeted", { waitingSince("g", noon.addSecs(-80 * 60)) }, std::nullopt, std::nullopt },
        { "a check-in after now", { waitingSince("a", noon.addSecs(300)) }, 0, std::nullopt },
        { "nobody", {}, std::nullopt, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<qint64> wait = FloorPanel::longestWait(c.shown, greeted, noon);
        EXPECT_EQ(wait, c.wait);
        // Uses the wait just computed, so each case checks the two functions as a chain.
        EXPECT_EQ(FloorPanel::waitPill(wait), c.pill);
    }
}

// Holds the parts of a pill that the tests compare, in an order that lets the expected pills be
// written as short brace lists.
struct PillCase {
    QString label;
    bool selected;
    qsizetype count;
};

std::vector<PillCase> described(const std::vector<FloorPanel::Pill>& pills)
{
    std::vector<PillCase> list;
    for (const FloorPanel::Pill& pill : pills)
        list.push_back({ pill.label, pill.selected, pill.count });
    return list;
}

// The sizes must match before the loop indexes both lists. It returns void because ASSERT_EQ needs
// that, and a failed assert leaves only this helper: the calling test goes on with its next check.
void expectPills(const std::vector<FloorPanel::Pill>& pills, const std::vector<PillCase>& expected)
{
    const std::vector<PillCase> got = described(pills);
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(expected[i].label.toStdString());
        EXPECT_EQ(got[i].label, expected[i].label);
        EXPECT_EQ(got[i].selected, expected[i].selected);
        EXPECT_EQ(got[i].count, expected[i].count);
    }
}

TEST(FloorPanel, PillsForAManagerARepWithASiteAndARepWithout)
{
    // QLD counts q1 and q2, NSW nobody and VIC the greeted "v". All counts 4, one more than the
    // sites together, because of "x".
    const std::vector<WaitingCustomer> waiting {
        waitingSince("q1", noon.addSecs(-60), QStringLiteral("QLD")),
        waitingSince("q2", noon.addSecs(-30 * 60), QStringLiteral("QLD")),
        waitingSince("n", noon.addSecs(-95 * 60), QStringLiteral("NSW")), // dropped by the cut
        waitingSince("v", noon.addSecs(-100 * 60), QStringLiteral("VIC")), // greeted, stays
        waitingSince("x", noon.addSecs(-60)), // no state: only under All
    };
    const Greetings greeted { { "v", greeting("v", noon.addSecs(-3600)) } };
    const std::optional<QString> qld = QStringLiteral("QLD");

    // A manager sees the three sites and All, the own site selected until another is picked.
    expectPills(FloorPanel::pills(true, std::nullopt, qld, waiting, greeted, noon),
        { { "QLD", true, 2 }, { "NSW", false, 0 }, { "VIC", false, 1 }, { "All", false, 4 } });
    // Picking All or another site moves the selection only; the counts stay those of each pill's
    // own site.
    expectPills(FloorPanel::pills(true, Picked(std::optional<QString>()), qld, waiting, greeted, noon),
        { { "QLD", false, 2 }, { "NSW", false, 0 }, { "VIC", false, 1 }, { "All", true, 4 } });
    expectPills(FloorPanel::pills(true, Picked(QStringLiteral("VIC")), qld, waiting, greeted, noon),
        { { "QLD", false, 2 }, { "NSW", false, 0 }, { "VIC", true, 1 }, { "All", false, 4 } });
    // A rep whose site is set sees none.
    EXPECT_TRUE(FloorPanel::pills(false, std::nullopt, qld, waiting, greeted, noon).empty());
    // Without a site: the three sites, none selected, no All (a manager too).
    for (const bool manager : { false, true }) {
        SCOPED_TRACE(manager ? "manager" : "rep");
        expectPills(FloorPanel::pills(manager, std::nullopt, std::nullopt, waiting, greeted, noon),
            { { "QLD", false, 2 }, { "NSW", false, 0 }, { "VIC", false, 1 } });
    }
    EXPECT_EQ(FloorPanel::title(std::nullopt), QStringLiteral("Where are you?"));
    EXPECT_EQ(FloorPanel::title(qld), QStringLiteral("On the floor"));
}

TEST(FloorPanel, TheFirstTapStoresTheSiteLaterTapsPickIt)
{
    // The stored site, not the one tapped, decides the kind of tap: with none stored the tap
    // stores it, otherwise it is only a pick.
    EXPECT_EQ(FloorPanel::tap(QStringLiteral("NSW"), std::nullopt), FloorPanel::Tap(FloorPanel::StoreSite { "NSW" }));
    EXPECT_EQ(FloorPanel::tap(QStringLiteral("NSW"), QStringLiteral("QLD")),
        FloorPanel::Tap(FloorPanel::Pick { QStringLiteral("NSW") }));
    // An empty tapped site is the All pill, and it is passed on as a pick of all sites.
    EXPECT_EQ(FloorPanel::tap(std::nullopt, QStringLiteral("QLD")), FloorPanel::Tap(FloorPanel::Pick { std::nullopt }));
}

} // namespace
} // namespace kestrove
