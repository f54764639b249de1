/*
 * Runs DealResolver against a fake CRM and checks what it decides: a resolved deal, candidates to
 * confirm with a reason to show, or an unresolved message. Each test first fills the CRM through
 * addDeal and addContact, then awaits a resolve of either a spoken extraction or typed text. Deals
 * go into a list behind the search handler and also into the fake's lookup by id, so both routes
 * find them. Several tests also count or inspect the recorded requests, which pile up over a test.
 */
#include "pipeline/deal_resolver.h"

#include "../hubspot/crm_test_support.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <algorithm>

namespace kestrove {
namespace {

using fakes::Answer;
using fakes::FakeHubSpot;
using Kind = DealResolution::Kind;

// The first candidate becomes the heard code itself and the rest are its possible mishearings, so
// their order matters. An empty list gives an empty reference, because value(0) returns a default
// string when out of range.
RoutingExtraction heardReference(const QStringList& candidates, double confidence, std::optional<QString> heard)
{
    RoutingExtraction extraction;
    extraction.dealReference = candidates.value(0);
    extraction.referenceCandidates = candidates;
    extraction.confidence = confidence;
    extraction.heard = std::move(heard);
    return extraction;
}

// A small CRM of deals: searches answer as the CRM's token search does (a deal matches when a
// word of its name begins with the searched value), and each deal can be read by id.
class ResolverTest : public test::CrmTest {
protected:
    struct Stored {
        QString id;
        QString name;
    };
    // The search handler reads this list afresh on each request, so a test can shrink it between
    // two resolves. Removing a record here leaves the answer to a lookup by id in place.
    std::vector<QJsonObject> records;

    void SetUp() override
    {
        crm.handle("POST", FakeHubSpot::dealSearch, [this](const fakes::RecordedRequest& request) {
            const QJsonObject body = request.json();
            QStringList prefixes;
            for (const QJsonValue& group : body.value("filterGroups").toArray()) {
                // Each group carries one candidate in its first filter, and the groups are
                // alternatives: a deal matching any of them is a hit.
                const QJsonObject filter = group.toObject().value("filters").toArray().at(0).toObject();
                // Drops the trailing wildcard, so "B8FNSA*" is compared as "B8FNSA". With the star
                // left on, no deal name here would match.
                prefixes << filter.value("value").toString().chopped(1).toUpper();
            }
            QList<QJsonObject> found;
            for (const QJsonObject& record : records) {
                const QStringList words = record.value("properties").toObject().value("dealname").toString().split(u' ');
                const bool hit = std::any_of(words.begin(), words.end(), [&](const QString& word) {
                    return std::any_of(prefixes.begin(), prefixes.end(),
                        [&](const QString& prefix) { return word.toUpper().startsWith(prefix); });
                });
                // Hits beyond the request's limit are dropped in the order the deals were added. A
                // request without a limit reads as 0 and finds nothing.
                if (hit && found.size() < body.value("limit").toInt())
                    found << record;
            }
            return FakeHubSpot::searchAnswer(found);
        });
    }

    // A deal in the CRM; `modified` is an RFC 3339 time, or none.
    void addDeal(const QString& id, const QString& name, bool closed = false, const char* modified = nullptr)
    {
        // The closed flag is the text "true" or "false", not a JSON boolean.
        QJsonObject properties { { "dealname", name }, { "hs_is_closed", closed ? "true" : "false" } };
        if (modified)
            properties.insert("hs_lastmodifieddate", QString::fromUtf8(modified));
        // The same properties go to the search list and to the lookup by id, so the two routes
        // agree about a deal.
        records.push_back(FakeHubSpot::record(id, properties));
        crm.putDeal(id, properties);
    }

    // Contacts accumulate, and the search answer is scripted with all of them so far, whatever
    // number is searched for. Two calls therefore make one phone number match two contacts.
    void addContact(const QString& id, const QString& first, const QStringList& dealIDs)
    {
        contacts << FakeHubSpot::record(id, QJsonObject { { "firstname", first }, { "lastname", "Nguyen" } });
        crm.script("POST", FakeHubSpot::contactSearch, FakeHubSpot::searchAnswer(contacts));
        crm.script("GET", QStringLiteral("crm/v4/objects/contacts/%1/associations/deals").arg(id),
            FakeHubSpot::associations(QJsonArray::fromStringList(dealIDs)));
    }

    // A confidence of 0.8 or more counts as sure. Each call builds a new resolver, so nothing
    // carries over from one resolve to the next within a test.
    DealResolver resolver() { return DealResolver { client(), 0.8 }; }
    DealResolution resolve(const RoutingExtraction& extraction) { return test::await(resolver().resolve(extraction)); }
    DealResolution typed(const QString& text) { return test::await(resolver().resolveTyped(text)); }

    static QStringList names(const DealResolution& resolution)
    {
        QStringList found;
        for (const HubSpotDeal& deal : resolution.candidates)
            found << deal.name;
        return found;
    }
    // Counts every deal search recorded so far in the test, not just those of the latest resolve.
    int searches() const { return crm.count("POST", FakeHubSpot::dealSearch); }

private:
    QList<QJsonObject> contacts;
};

TEST_F(ResolverTest, AConfidentExactHitIsTakenAndAnUnsureOneIsAsked)
{
    addDeal("101", "B8FNSA - Jo Citizen");
    const auto sure = resolve(heardReference({ "B8FNSA", "B8FNS4" }, 0.95, "bee eight eff en ess ay"));
    ASSERT_EQ(sure.kind, Kind::resolved);
    EXPECT_EQ(sure.deal->id(), "101");
    // Both candidates travelled in a single request, as two filter groups.
    EXPECT_EQ(searches(), 1);

    const auto unsure = resolve(heardReference({ "B8FNSA" }, 0.5, "bee eight eff en ess ay"));
    EXPECT_EQ(unsure.kind, Kind::needsConfirmation);
    EXPECT_EQ(names(unsure), QStringList { "B8FNSA - Jo Citizen" });
    EXPECT_EQ(unsure.reason, "Heard \"bee eight eff en ess ay\" — which deal is this?");
}

TEST_F(ResolverTest, AMisheardNeighboursDealIsNeverFiledUnasked)
{
    // The heard code's own deal is closed; the one open deal is another rep's B8FNS4.
    addDeal("101", "B8FNSA - Jo Citizen", true);
    addDeal("202", "B8FNS4 - Sam Other");
    // The confidence of 0.95 clears the 0.8 threshold, yet the deal is only offered, since it
    // matches the second candidate and not the heard code. The closed deal is left out while an
    // open one matches.
    const auto resolution = resolve(heardReference({ "B8FNSA", "B8FNS4", "B8FNSJ" }, 0.95, std::nullopt));
    EXPECT_EQ(resolution.kind, Kind::needsConfirmation);
    EXPECT_EQ(names(resolution), QStringList { "B8FNS4 - Sam Other" });
    EXPECT_EQ(resolution.reason, "Which deal is this?");
}

TEST_F(ResolverTest, CandidatesAreOpenDealsBySimilarityThenLastChange)
{
    addDeal("1", "B8FNS4 - older", false, "2024-04-01T00:00:00Z");
    addDeal("2", "B8FNSA - exact");
    addDeal("3", "B8FNS4 - newer", false, "2024-05-01T00:00:00Z");
    addDeal("4", "B8FNS4 - never stamped");
    addDeal("5", "B8FNSA - closed", true);
    addDeal("6", "C8FNSA - one off", false, "2024-06-01T00:00:00Z");
    // C8FNSA and B8FNS4 both differ from B8FNSA in one character, so the last change decides:
    // June, then May. The list stops at three, which cuts the April deal and the one without a
    // time. The exact match is still asked about because other open deals match too.
    const auto resolution = resolve(heardReference({ "B8FNSA", "B8FNS4", "C8FNSA" }, 0.95, "B8FNSA"));
    EXPECT_EQ(resolution.kind, Kind::needsConfirmation);
    EXPECT_EQ(names(resolution), (QStringList { "B8FNSA - exact", "C8FNSA - one off", "B8FNS4 - newer" }));
}

TEST_F(ResolverTest, OnlyClosedDealsAreStillOffered)
{
    addDeal("1", "B8FNSA - first", true);
    addDeal("2", "B8FNS4 - second", true);
    const auto resolution = resolve(heardReference({ "B8FNSA", "B8FNS4" }, 0.95, std::nullopt));
    EXPECT_EQ(resolution.kind, Kind::needsConfirmation);
    EXPECT_EQ(names(resolution), (QStringList { "B8FNSA - first", "B8FNS4 - second" }));

    // With its neighbour gone, the closed deal is the sole match and an exact one, so it resolves
    // despite being closed.
    records.erase(records.begin() + 1);
    EXPECT_EQ(resolve(heardReference({ "B8FNSA" }, 0.95, std::nullopt)).kind, Kind::resolved);
}

TEST_F(ResolverTest, FirstLettersAreSearchedWhenTheReferenceFindsNothingAndNeverResolve)
{
    // Added out of order on purpose of the check below: against B8FNSA, B8FXSA differs in one
    // place, B8FQQA in two and the others in three. Among those three equals B8FZZZ was added
    // first, so it takes the last of the three places.
    for (const char* name : { "B8FZZZ - c", "B8FQQA - b", "B8FXSA - a", "B8FMNN - d", "B8FWWW - e" })
        addDeal(QString::fromUtf8(name).left(6), QString::fromUtf8(name));
    const auto resolution = resolve(heardReference({ "B8FNSA" }, 0.95, std::nullopt));
    EXPECT_EQ(resolution.kind, Kind::needsConfirmation);
    EXPECT_EQ(names(resolution), (QStringList { "B8FXSA - a", "B8FQQA - b", "B8FZZZ - c" }));
    std::vector<QString> searched;
    for (const auto& request : crm.requests("POST", FakeHubSpot::dealSearch))
        searched.push_back(request.json()["filterGroups"][0]["filters"][0]["value"].toString());
    // The full code is tried first, then its first four characters, then its first three. A
    // shorter prefix is searched only after the longer one found nothing.
    EXPECT_EQ(searched, (std::vector<QString> { "B8FNSA*", "B8FN*", "B8F*" }));

    // A single deal found by its first letters is asked about too, however sure the hearing.
    records.resize(1);
    const auto single = resolve(heardReference({ "B8FXXY" }, 1.0, std::nullopt));
    EXPECT_EQ(single.kind, Kind::needsConfirmation);
    EXPECT_EQ(names(single), QStringList { "B8FZZZ - c" });
}

TEST_F(ResolverTest, NothingFoundNamesTheHeardCode)
{
    EXPECT_EQ(resolve(heardReference({ "B8FNSA" }, 0.95, std::nullopt)),
        DealResolution::unresolved("No deal in HubSpot matches B8FNSA."));
    EXPECT_EQ(resolve(heardReference({ "B8FNSA" }, 0.95, "bee eight")),
        DealResolution::unresolved("No deal in HubSpot matches B8FNSA — heard \"bee eight\"."));
    // With no reference, deal number or phone number there is no code to name, so the message
    // differs.
    EXPECT_EQ(resolve(RoutingExtraction {}),
        DealResolution::unresolved("No deal number or phone number was spoken at the start."));
}

TEST_F(ResolverTest, FortyCandidatesAreSearchedFiveToARequest)
{
    QStringList candidates;
    // Pads the number to three digits, giving B8F000 to B8F039.
    for (int i = 0; i < 40; ++i)
        candidates << QStringLiteral("B8F%1").arg(i, 3, 10, QLatin1Char('0'));
    addDeal("9", "B8F039 - last");
    const auto resolution = resolve(heardReference(candidates, 0.95, std::nullopt));
    EXPECT_EQ(resolution.kind, Kind::needsConfirmation); // found, but not the heard code's own deal
    // 40 candidates at five to a request make 8 searches. The exact count also shows that no
    // search by first letters followed, since the last candidate had a hit.
    EXPECT_EQ(searches(), 8);
}

TEST_F(ResolverTest, ASpokenDealNumberIsLookedUpById)
{
    addDeal("123456", "B8FNSA - Jo");
    RoutingExtraction spoken;
    spoken.dealID = "123456";
    spoken.confidence = 0.9;
    EXPECT_EQ(resolve(spoken).deal->id(), "123456");

    spoken.confidence = 0.5;
    spoken.heard = "one two three four five six";
    const auto unsure = resolve(spoken);
    EXPECT_EQ(unsure.kind, Kind::needsConfirmation);
    EXPECT_EQ(unsure.reason, "Heard \"one two three four five six\" — is this the right deal?");
    spoken.heard.reset();
    EXPECT_EQ(resolve(spoken).reason, "Is this the right deal?");

    // The confidence is still 0.5 here, but a missing deal is reported as unresolved instead of
    // being asked about.
    spoken.dealID = "999999";
    EXPECT_EQ(resolve(spoken), DealResolution::unresolved("There's no deal 999999 in HubSpot."));
    spoken.heard = "nine nine";
    EXPECT_EQ(resolve(spoken), DealResolution::unresolved("There's no deal 999999 in HubSpot — heard \"nine nine\"."));

    // Any other failure is the CRM's, not an answer.
    crm.script("GET", FakeHubSpot::deal, FakeHubSpot::error(500, "Internal error"));
    EXPECT_EQ(test::failureOf(resolver().resolve(spoken)).kind(), HubSpotError::Kind::api);
}

TEST_F(ResolverTest, TypedTextIsAReferenceADealNumberOrAPhoneNumber)
{
    addDeal("101", "B8FNSA - Jo");
    addDeal("12345", "ZZ1234 - Kim");
    // Surrounding whitespace and letter case don't matter, and typed text resolves without any
    // confidence being given.
    EXPECT_EQ(typed("  b8fnsa \n").deal->id(), "101");
    EXPECT_EQ(typed("12345").deal->id(), "12345");
    // Spaces between digits are removed before the lookup, so this is read as deal number 98765.
    EXPECT_EQ(typed("9876 5"), DealResolution::unresolved("There's no deal 98765 in HubSpot."));
    // Two digits are too few for a deal number. The message quotes the text as typed, leading
    // space included.
    EXPECT_EQ(typed(" 12"), DealResolution::unresolved(" 12 isn't a deal reference, deal number or phone number."));
    EXPECT_EQ(typed("AB-12"), DealResolution::unresolved("AB-12 isn't a deal reference, deal number or phone number."));
}

TEST_F(ResolverTest, NineDigitsOrMoreAreADealNumberOnlyWhenSuchADealExists)
{
    addDeal("20481632640", "LONG01 - Long");
    EXPECT_EQ(typed("20481632640").deal->id(), "20481632640");
    EXPECT_EQ(crm.count("GET", FakeHubSpot::deal), 2); // once to decide, once to resolve

    // Forgets the two lookups above, so that at(0) below is the first request made for the phone
    // number.
    crm.clearRequests();
    addContact("c1", "Mia", {});
    // The ten digits are tried as a deal id first. As no such deal exists, they are then searched
    // as a phone number, and the contact found has no deals.
    EXPECT_EQ(typed("0412 345 678"), DealResolution::unresolved("Mia Nguyen has no open deal in HubSpot."));
    EXPECT_EQ(crm.requests("GET", FakeHubSpot::deal).at(0).path, "/crm/v3/objects/deals/0412345678");
    EXPECT_EQ(crm.count("POST", FakeHubSpot::contactSearch), 1);
}

TEST_F(ResolverTest, APhoneNumberOffersTheContactsOpenDealsNewestFirst)
{
    RoutingExtraction spoken;
    spoken.phone = "0412345678";
    spoken.confidence = 0.95;
    EXPECT_EQ(resolve(spoken), DealResolution::unresolved("No contact in HubSpot has the number 0412345678."));

    addDeal("1", "AAAAA1 - a", false, "2024-01-01T00:00:00Z");
    addDeal("2", "AAAAA2 - b", false, "2024-03-01T00:00:00Z");
    addDeal("3", "AAAAA3 - c", true, "2024-09-01T00:00:00Z");
    addDeal("4", "AAAAA4 - d", false, "2024-02-01T00:00:00Z");
    addDeal("5", "AAAAA5 - e");
    addDeal("6", "AAAAA6 - f", false, "2024-04-01T00:00:00Z");
    addContact("c1", "Mia", { "1", "2", "3" });
    addContact("c2", "Ola", { "4", "5", "6" });
    // The deals of both contacts are pooled. Deal 3 is the newest but closed, which leaves five
    // open ones, ordered April, March, February, January, then the one without a time. Three are
    // offered, while the reason gives the full count of 5 and names the first contact.
    const auto several = resolve(spoken);
    EXPECT_EQ(several.kind, Kind::needsConfirmation);
    EXPECT_EQ(names(several), (QStringList { "AAAAA6 - f", "AAAAA2 - b", "AAAAA4 - d" }));
    EXPECT_EQ(several.reason, "Mia Nguyen has 5 open deals — which one?");
}

TEST_F(ResolverTest, OneOpenDealByPhoneIsTakenWhenSureAndAskedAboutOtherwise)
{
    addDeal("1", "AAAAA1 - a");
    addDeal("2", "AAAAA2 - b", true);
    addContact("c1", "Mia", { "1", "2" });
    RoutingExtraction spoken;
    spoken.phone = "0412345678";
    // Exactly on the threshold, which counts as sure; 0.79 below falls just under it. The closed
    // deal doesn't count, so the contact has a single open deal in both cases.
    spoken.confidence = 0.8;
    EXPECT_EQ(resolve(spoken).deal->id(), "1");
    spoken.confidence = 0.79;
    const auto unsure = resolve(spoken);
    EXPECT_EQ(names(unsure), QStringList { "AAAAA1 - a" });
    EXPECT_EQ(unsure.reason, "Matched Mia Nguyen by phone number. Is this the right deal?");
}

} // namespace
} // namespace kestrove
