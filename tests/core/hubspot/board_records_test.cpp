/*
 * Checks how HubSpot answers become the board's records: pipeline stages, owners, follow-ups and
 * waiting customers. Most tests feed literal JSON or plain values to a conversion and compare the
 * complete result, order included. The pipeline cache is the exception: it is one shared object,
 * so its tests run in a fixture that empties it before and after each test and drives its clock
 * from a variable. Entries that cannot be used are dropped or given defaults, and links that would
 * lack an account or a record are not made.
 */
#include "boards_test_support.h"
#include "hubspot/crm_owners.h"
#include "hubspot/crm_web_link.h"
#include "hubspot/follow_up.h"
#include "hubspot/pipeline_cache.h"
#include "hubspot/pipeline_stage.h"
#include "hubspot/waiting_customer.h"
#include "test_support.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace kestrove;

// The label decides before the id does: "default" is asked for and present, yet the pipeline whose
// label contains "Primary" supplies the stages. The size is asserted first because indexing an
// empty vector would be undefined.
TEST(PipelineStage, PrefersThePipelineLabelledPrimaryOverTheOneAskedFor)
{
    const auto answer = test::props(R"({"results": [
        {"id": "default", "label": "Sales Pipeline", "stages": [{"id": "s1", "label": "New", "displayOrder": 0}]},
        {"id": "77123", "label": "Primary Stock", "stages": [{"id": "p1", "label": "Listed", "displayOrder": 0}]}
    ]})");
    const auto stages = PipelineStage::fromPipelines(answer, "default");
    ASSERT_EQ(stages.size(), 1u);
    EXPECT_EQ(stages[0], (PipelineStage { "p1", "Listed", 0, false }));
}

// Neither label here says primary, so the id is tried next, and an unknown id such as "gone" falls
// to the first pipeline in the answer. Results that are missing or not an array give an empty
// list.
TEST(PipelineStage, FallsBackToThePipelineAskedForThenToTheFirst)
{
    const auto answer = test::props(R"({"results": [
        {"id": "other", "label": "Trade-ins", "stages": [{"id": "t1"}]},
        {"id": "default", "label": "Sales Pipeline", "stages": [{"id": "s1"}]}
    ]})");
    EXPECT_EQ(PipelineStage::fromPipelines(answer, "default").at(0).id, "s1");
    EXPECT_EQ(PipelineStage::fromPipelines(answer, "gone").at(0).id, "t1");
    EXPECT_TRUE(PipelineStage::fromPipelines(test::props(R"({"results": {}})"), "default").empty());
    EXPECT_TRUE(PipelineStage::fromPipelines(test::props(R"({})"), "default").empty());
}

// Stages without an id and entries that are not objects are dropped, while a missing label becomes
// empty. An order given as text counts as 0, which puts "z" first despite its "9". Stages b and b2
// share order 2 and keep the order of the answer.
TEST(PipelineStage, ReadsStagesLenientlyInDisplayOrder)
{
    const auto answer = test::props(R"({"results": [{"id": "default", "label": "Sales", "stages": [
        {"id": "c", "label": "Third", "displayOrder": 3, "metadata": {"isClosed": "false", "probability": "0.2"}},
        {"id": "a", "label": "First", "displayOrder": 1, "metadata": {"isClosed": true}},
        {"label": "No id", "displayOrder": 0},
        {"id": "b", "displayOrder": 2, "metadata": {"isClosed": true, "probability": "1.0"}},
        {"id": "b2", "label": "Also second", "displayOrder": 2, "metadata": {"isClosed": "true", "probability": 1}},
        {"id": "z", "label": "Odd order", "displayOrder": "9", "metadata": {}},
        "not a stage"
    ]}]})");
    // The fourth value tells whether the stage is closed. It is true for "a", a boolean flag with
    // no other metadata, and for "b2", the text "true" beside a numeric probability.
    const std::vector<PipelineStage> expected {
        { "z", "Odd order", 0, false },
        { "a", "First", 1, true },
        { "b", "", 2, false }, // a boolean flag beside a text value is not trusted
        { "b2", "Also second", 2, true },
        { "c", "Third", 3, false },
    };
    EXPECT_EQ(PipelineStage::fromPipelines(answer, "default"), expected);
}

// Gives the cache tests a suite name of their own; the inherited fixture does the work.
class PipelineCacheTest : public test::BoardsTest { };

TEST_F(PipelineCacheTest, HoldsTheListForLessThanADay)
{
    auto& cache = PipelineCache::shared();
    // Holds because the set-up has emptied the shared cache, whatever ran earlier in the process.
    EXPECT_FALSE(cache.known());
    const std::vector<PipelineStage> stages { { "a", "First", 1, false } };
    cache.remember(stages);
    // The cache reads its clock through the fixture, so moving `now` ages the list without
    // waiting. At 86399 seconds it is still known; one more second makes a full day, and that is
    // already too old.
    now = now.addSecs(86399);
    EXPECT_EQ(cache.known(), stages);
    now = now.addSecs(1);
    EXPECT_FALSE(cache.known());
}

// Remembering an empty list is the same as knowing nothing, so a caller cannot mistake an empty
// answer for a valid set of stages.
TEST_F(PipelineCacheTest, NeverHandsOutAnEmptyList)
{
    PipelineCache::shared().remember({});
    EXPECT_FALSE(PipelineCache::shared().known());
}

// The two records use different paths for the same id: a follow-up opens as a contact, a waiting
// customer as a record of type 0-3, HubSpot's type for deals.
TEST(BoardRecords, LinksIntoTheCrmWebApp)
{
    const FollowUp person { .id = "42", .name = "Jane" };
    EXPECT_EQ(person.url("P")->toString(), "https://app.hubspot.com/contacts/P/contact/42");
    const WaitingCustomer waiting { .id = "42", .reference = "ABC123" };
    EXPECT_EQ(waiting.url("P")->toString(), "https://app.hubspot.com/contacts/P/record/0-3/42");
    // An id never reaches past its own path segment.
    EXPECT_EQ(FollowUp { .id = "1/../x?y" }.url("P")->toString(QUrl::FullyEncoded),
        "https://app.hubspot.com/contacts/P/contact/1%2F..%2Fx%3Fy");
}

// A link with an empty segment would lead nowhere useful, so either gap alone is enough to give
// none.
TEST(BoardRecords, NoLinkWithoutAnAccountOrARecord)
{
    const struct {
        QString portal;
        QString id;
    } cases[] = { { "", "42" }, { "P", "" }, { "", "" } };
    for (const auto& c : cases) {
        EXPECT_FALSE(CrmWeb::recordLink(c.portal, "record/0-3", c.id)) << c.portal.toStdString() << c.id.toStdString();
    }
}

// Seconds are cut down, not rounded: 119 gives 1 and 120 gives 2. A check-in 60 seconds ahead of
// `now` gives 0 instead of -1, which covers clocks that disagree.
TEST(BoardRecords, MinutesWaitedAreWholeAndNeverNegative)
{
    const QDateTime now = QDateTime(QDate(2024, 5, 1), QTime(9, 0), QTimeZone::utc());
    WaitingCustomer waiting { .id = "1" };
    const struct {
        qint64 secondsAgo;
        qint64 minutes;
    } cases[] = { { 119, 1 }, { 120, 2 }, { 59, 0 }, { 0, 0 }, { -60, 0 }, { 3600, 60 } };
    for (const auto& c : cases) {
        waiting.checkedInAt = now.addSecs(-c.secondsAgo);
        EXPECT_EQ(waiting.minutes(now), c.minutes) << c.secondsAgo;
    }
}

// The team marked primary wins over an earlier one, and without a mark the first team is used.
// Once chosen, a team without a code ends the search: "Sales Team" gives nothing although "WA"
// follows. The SA that begins "Sales" does not count, as the code must be a whole word here; case
// and leading spaces do not matter.
TEST(CrmOwners, SiteIsTheStateCodeOfThePrimaryTeam)
{
    const struct {
        const char* owner;
        std::optional<QString> site;
    } cases[] = {
        { R"({"id": "7", "teams": [{"id": "1", "name": "Brisbane", "primary": false},
                                   {"id": "2", "name": "nsw Sales", "primary": true}]})",
            "NSW" },
        { R"({"teams": [{"name": "  Qld Showroom"}, {"name": "VIC"}]})", "QLD" }, // no primary: the first
        { R"({"teams": [{"name": "Head Office", "primary": true}]})", std::nullopt },
        { R"({"teams": [{"name": "Sales Team", "primary": true}, {"name": "WA", "primary": true}]})", std::nullopt },
        { R"({"teams": [{"name": 5, "primary": true}]})", std::nullopt },
        { R"({"teams": [{"name": "", "primary": true}]})", std::nullopt },
        { R"({"teams": []})", std::nullopt },
        { R"({"id": "7"})", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(CrmOwners::siteOf(test::props(c.owner)), c.site) << c.owner;
}

// Someone without a name is shown by email, and without either is left out, as are entries whose
// id is missing or numeric.
TEST(CrmOwners, SalesPeopleAreNamedAndSortedByName)
{
    const auto answer = test::props(R"({"results": [
        {"id": "1", "firstName": "Zoe", "lastName": "Adams", "email": "zoe@example.com", "archived": false},
        {"id": "2", "firstName": "amy", "lastName": "Brown"},
        {"id": "3", "firstName": "Ben", "lastName": "Carter", "email": null},
        {"id": "4", "lastName": "Doyle"},
        {"id": "5", "firstName": "", "lastName": "Evans"},
        {"id": "6", "email": "front.desk@example.com"},
        {"id": "7"},
        {"firstName": "No", "lastName": "Id"},
        {"id": 8, "firstName": "Numeric", "lastName": "Id"},
        {"id": "9", "firstName": "Ben", "lastName": "Carter"}
    ], "paging": {"next": {"after": "200"}}})");
    // The order is by character code: the space in " Evans" sorts first and lower-case "amy" after
    // "Zoe". An empty first name leaves that space, while a missing one does not, as "Doyle"
    // shows. The two Ben Carters keep the order of the answer.
    const std::vector<SalesPerson> expected {
        { "5", " Evans", std::nullopt },
        { "3", "Ben Carter", std::nullopt },
        { "9", "Ben Carter", std::nullopt },
        { "4", "Doyle", std::nullopt },
        { "1", "Zoe Adams", "zoe@example.com" },
        { "2", "amy Brown", std::nullopt },
        { "6", "front.desk@example.com", "front.desk@example.com" },
    };
    EXPECT_EQ(CrmOwners::salesPeople(answer), expected);
    EXPECT_TRUE(CrmOwners::salesPeople(test::props(R"({"results": "none"})")).empty());
}
