/*
 * Drives VASWatch, which remembers per rep which products were on which deals and raises a loss
 * when a product comes off or a deal is cancelled. Most tests make a first pass with check() to
 * fill that memory, change the deals or the clock, and compare the losses of a later pass. The
 * memory lives in one JSON file, so tests also read that file directly, or open a second watch on
 * it to stand for a restart. Time comes from the fixture's own clock, which moves only when a test
 * moves it.
 */
#include "board_deals.h"
#include "boards/vas_watch.h"
#include "support/stored_json.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace kestrove;
using namespace kestrove::test;
using test::extra;
using test::Kind;
using test::soldDeal;
using Loss = VASWatch::Loss;

namespace {

// Brisbane is ten hours ahead of UTC with no daylight saving, so this is 1 May 2024 00:00 UTC. The
// name of the file kept aside and the stored times further down rely on that.
const QDateTime start(QDate(2024, 5, 1), QTime(10, 0), QTimeZone("Australia/Brisbane"));

class VASWatchTest : public ::testing::Test {
protected:
    // The watch reads this through the lambda in open(), so a test can move the time after
    // opening. The lambda holds `this`, so a watch must not be used after its fixture is gone.
    QDateTime now = start;
    QString folder = QDir(test::dataRoot()).filePath("Kestrove");

    // Every call builds a new watch over the same folder, so whatever an earlier one saved is read
    // back.
    std::unique_ptr<VASWatch> open()
    {
        return std::make_unique<VASWatch>(folder, [this] { return now; });
    }

    QString path() const { return QDir(folder).filePath("vas-watch.json"); }

    // The file as it stands, to be read with [] at any depth.
    QJsonValue stored() const { return StoredJson::parseObject(test::readFile(path())); }

    // Returns void because ASSERT_TRUE needs it; a failed open ends this helper, not the calling
    // test. The folder is made first since QFile does not create one, and the bytes are flushed
    // when `file` closes at the end of the scope.
    void write(const QByteArray& bytes)
    {
        QDir().mkpath(folder);
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // `count` deals of the rep, each with one Tint.
    static std::vector<HubSpotDeal> many(int count, const QString& prefix = "d")
    {
        std::vector<HubSpotDeal> deals;
        for (int i = 0; i < count; ++i)
            deals.push_back(soldDeal(prefix + QString::number(i), "R", "30000", { extra("Tint", 695) }));
        return deals;
    }
};

// Keeps the order of the losses, so comparing the result also checks how they are sorted.
QStringList idsOf(const std::vector<Loss>& losses)
{
    QStringList ids;
    for (const Loss& loss : losses)
        ids.append(loss.id);
    return ids;
}

// The id is fixed at 77, so two calls with different products give the same deal at two moments.
// The name holds both reference and customer, which a loss carries as "XYZ789" and "Kim Lee".
HubSpotDeal withProducts(std::vector<DealExtras::Extra> sold)
{
    HubSpotDeal deal = soldDeal("77", "XYZ789 - Kim Lee", "30000", std::move(sold));
    deal.vehicle = HubSpotDeal::Vehicle(
        "Mazda", "CX-5 Touring", "2021", QUrl("https://img.example/cx5.jpg"), std::nullopt, std::nullopt, std::nullopt);
    return deal;
}

} // namespace

TEST_F(VASWatchTest, RaisesAProductLossOnceWhenItComesOff)
{
    const HubSpotDeal both = withProducts({ extra("Warranty", 2200), extra("Tint", 695) });
    const HubSpotDeal repriced = withProducts({ extra("Tint", 800) });
    const HubSpotDeal cancelled = soldDeal("90", "CAN001", "30000", { extra("Tint", 695) });
    struct Pass {
        const char* what;
        std::vector<HubSpotDeal> sold;
        std::vector<HubSpotDeal> cancelled;
        QStringList standing;
        bool dismissFirst = false;
    };
    // The passes build on each other and must run in this order. A newly raised loss stands ahead
    // of an older one, so 77|Warranty comes before 90|cancelled. Putting the product back does not
    // withdraw its loss, and losing it again does not add a second. After the dismissal the
    // remembered id keeps the same loss from coming back.
    const std::vector<Pass> passes {
        { "first sight: only the cancelled deal", { both }, { cancelled }, { "90|cancelled" } },
        { "warranty gone, tint repriced", { repriced }, { cancelled }, { "77|Warranty", "90|cancelled" } },
        { "still gone", { repriced }, {}, { "77|Warranty", "90|cancelled" } },
        { "back again", { both }, {}, { "77|Warranty", "90|cancelled" } },
        { "gone again while its loss stands", { repriced }, {}, { "77|Warranty", "90|cancelled" } },
        { "dismissed, back", { both }, {}, { "90|cancelled" }, true },
        { "dismissed, gone again", { repriced }, {}, { "90|cancelled" } },
    };
    auto watch = open();
    for (const Pass& pass : passes) {
        if (pass.dismissFirst)
            watch->dismiss("rep-1", watch->standing("rep-1").front());
        // The clock moves before each check, so the first pass runs at start + 60 seconds, which
        // is when the cancelled deal is noticed.
        now = now.addSecs(60);
        EXPECT_EQ(idsOf(watch->check("rep-1", pass.sold, pass.cancelled, test::boardPlan())), pass.standing)
            << pass.what;
    }

    // A restart reads it all back.
    watch = open();
    auto standing = watch->standing("rep-1");
    ASSERT_EQ(standing.size(), 1u);
    const Loss& whole = standing.front();
    EXPECT_EQ(whole.kind, Loss::Kind::wholeDeal);
    EXPECT_EQ(whole.product, "the car and 1 product");
    // Later passes left the time of first notice alone. Asked at start + 180, the loss is 120
    // seconds old, hence 2 minutes.
    EXPECT_EQ(whole.noticed, start.addSecs(60));
    EXPECT_EQ(whole.when(start.addSecs(180)), "2 minutes ago");
    // On file the dismissed loss is gone, its id stays, and Tint's new price is recorded.
    EXPECT_EQ(stored()["byRep"]["rep-1"]["losses"].toArray().size(), 1);
    EXPECT_EQ(stored()["byRep"]["rep-1"]["dismissed"], QJsonArray({ "77|Warranty" }));
    // The seen record follows the latest pass: Warranty is gone from it and the price is 800, not
    // the 695 first recorded.
    EXPECT_EQ(stored()["byRep"]["rep-1"]["seen"]["77"].toObject(), test::props(R"({"Tint": 800})"));
}

TEST_F(VASWatchTest, AProductLossCarriesTheDealAndTheOldPrice)
{
    auto watch = open();
    watch->check(
        "rep-1", { withProducts({ extra("Warranty", 2200), extra("Dashcam", std::nullopt) }) }, {}, test::boardPlan());
    // The second pass runs two hours after the first. The loss must carry this later time, when
    // the product was missed, not the time it was first seen.
    now = now.addSecs(7200);
    const auto standing = watch->check("rep-1", { withProducts({}) }, {}, test::boardPlan());
    ASSERT_EQ(standing.size(), 2u);
    // Looked up by product, not by position, so the test does not fix the order of two losses
    // noticed in the same pass.
    const auto warrantyLoss
        = std::find_if(standing.begin(), standing.end(), [](const Loss& loss) { return loss.product == "Warranty"; });
    ASSERT_NE(warrantyLoss, standing.end());
    Loss expected;
    expected.id = "77|Warranty";
    expected.kind = Loss::Kind::product;
    expected.dealID = "77";
    expected.reference = "XYZ789";
    expected.customer = "Kim Lee";
    expected.vehicle = "2021 Mazda CX-5 Touring";
    expected.image = "https://img.example/cx5.jpg";
    expected.product = "Warranty";
    expected.price = 2200;
    expected.margin = warranty;
    expected.noticed = now;
    EXPECT_EQ(*warrantyLoss, expected);
    // lost() shows the margin and sold() the price, so the two amounts differ for one product.
    EXPECT_EQ(warrantyLoss->lost(), "$1,000");
    EXPECT_EQ(warrantyLoss->sold(), "$2,200");
    EXPECT_EQ(warrantyLoss->when(now.addSecs(7200)), "2 hours ago");
    // An unpriced product goes at a price and margin of 0.
    const auto dashcam
        = std::find_if(standing.begin(), standing.end(), [](const Loss& loss) { return loss.product == "Dashcam"; });
    ASSERT_NE(dashcam, standing.end());
    EXPECT_EQ(dashcam->price, 0);
    EXPECT_EQ(dashcam->margin, 0);
}

TEST_F(VASWatchTest, ACancelledDealLosesTheCarAndEverythingOnIt)
{
    struct Case {
        std::optional<QString> amount;
        std::vector<DealExtras::Extra> sold;
        Kind finance;
        const char* product;
        double price;
        double margin;
    };
    // An amount of "35,000" is not read as a number: the price becomes 0 and the car's margin
    // falls to the 400 that a missing amount gives, not the 900 that goes with "35000". The
    // unpriced Roadside still counts among the 3 products.
    const std::vector<Case> cases {
        { "30000", {}, Kind::cash, "the car and 0 products", 30000, 400 },
        { "35000", { extra("Tint", 695) }, Kind::bringYourOwn, "the car and 1 product", 35000, 900 + tint },
        { "35,000", { extra("Tint", 695), extra("Warranty", 2200), extra("Roadside", std::nullopt) }, Kind::inHouse,
            "the car and 3 products", 0, 400 + tint + warranty + 300 },
        { std::nullopt, {}, Kind::unknown, "the car and 0 products", 0, 400 },
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        auto watch = open();
        // All cases share one folder, so each takes its own rep. Under one rep the saved losses of
        // earlier cases would stand too, and the size would not be 1.
        const QString rep = QString::number(i);
        const auto standing
            = watch->check(rep, {}, { soldDeal("c" + rep, "C - Cy", c.amount, c.sold, c.finance) }, test::boardPlan());
        ASSERT_EQ(standing.size(), 1u) << i;
        EXPECT_EQ(standing[0].id, "c" + rep + "|cancelled");
        EXPECT_EQ(standing[0].product, c.product) << i;
        EXPECT_EQ(standing[0].price, c.price) << i;
        // The margins are sums of fractions, so they are compared with a tolerance.
        EXPECT_NEAR(standing[0].margin, c.margin, 1e-9) << i;
        EXPECT_EQ(standing[0].customer, "Cy");
        EXPECT_FALSE(standing[0].vehicle);
    }
}

TEST_F(VASWatchTest, ADealBothSoldAndCancelledIsOnlyCancelled)
{
    auto watch = open();
    const HubSpotDeal deal = withProducts({ extra("Warranty", 2200) });
    watch->check("rep-1", { deal }, {}, test::boardPlan());
    // Warranty has also gone from the sold copy, but the cancellation already covers everything on
    // the deal, so there is no 77|Warranty beside it.
    EXPECT_EQ(idsOf(watch->check("rep-1", { withProducts({}) }, { deal }, test::boardPlan())),
        QStringList({ "77|cancelled" }));
    // toObject() gives an empty object for a missing key as well, so this holds whether the deal's
    // record was emptied or removed.
    EXPECT_EQ(stored()["byRep"]["rep-1"]["seen"]["77"].toObject(), QJsonObject());
    // Seen again among the sold deals: its products are recorded, nothing is raised.
    watch->check("rep-1", { deal }, {}, test::boardPlan());
    EXPECT_EQ(idsOf(watch->standing("rep-1")), QStringList({ "77|cancelled" }));
    EXPECT_EQ(stored()["byRep"]["rep-1"]["seen"]["77"].toObject(), test::props(R"({"Warranty": 2200})"));
}

TEST_F(VASWatchTest, TwoRepsKeepTheirMemoriesApart)
{
    auto watch = open();
    const HubSpotDeal both = withProducts({ extra("Warranty", 2200), extra("Tint", 695) });
    const HubSpotDeal tintOnly = withProducts({ extra("Tint", 695) });
    // Passes for two reps, one call at a time, each over its own view of the same deal.
    watch->check("a", { both }, {}, test::boardPlan());
    // In a shared memory this pass would look like Warranty coming off the deal that rep a has
    // just recorded.
    watch->check("b", { tintOnly }, {}, test::boardPlan());
    EXPECT_TRUE(watch->check("a", { both }, {}, test::boardPlan()).empty());
    // Rep b sees Warranty for the first time here. A product added to a known deal is recorded and
    // raises nothing.
    EXPECT_TRUE(watch->check("b", { both }, {}, test::boardPlan()).empty());
    EXPECT_EQ(idsOf(watch->check("a", { tintOnly }, {}, test::boardPlan())), QStringList({ "77|Warranty" }));
    EXPECT_TRUE(watch->standing("b").empty());
    watch->dismiss("b", watch->standing("a").front()); // b's dismissal is b's alone
    EXPECT_EQ(idsOf(watch->standing("a")), QStringList({ "77|Warranty" }));
}

TEST_F(VASWatchTest, ForgetsOnlyLargeQuietMemoriesOfOtherReps)
{
    auto watch = open();
    watch->check("exactly-200", many(200), {}, test::boardPlan());
    watch->check("quiet-201", many(201), {}, test::boardPlan());
    // Same size as the quiet memory, but with a loss noticed at `start`, which is what the two
    // cutoffs below are set around.
    watch->check("busy-201", many(201), { soldDeal("c", "C", "1") }, test::boardPlan());
    now = now.addSecs(60);
    watch->check("current", many(201), {}, test::boardPlan());

    // The cutoff lies a second before the busy rep's loss, so that loss is recent enough to keep
    // its memory. 200 deals are not yet large, 201 are; "current" is as large and quiet as the rep
    // that goes, and stays because it is named in the call.
    watch->forget(start.addSecs(-1), "current");
    // An ordinary pass follows before the file is read, so the test does not depend on forget()
    // saving by itself.
    watch->check("current", {}, {}, test::boardPlan());
    QStringList reps = stored()["byRep"].toObject().keys();
    // QJsonObject returns its keys sorted, so the list is alphabetical, not in the order of the
    // passes.
    EXPECT_EQ(reps, QStringList({ "busy-201", "current", "exactly-200" }));

    // The busy rep's loss was noticed at the cutoff, not after it.
    watch->forget(start, "current");
    watch->check("current", {}, {}, test::boardPlan());
    EXPECT_EQ(stored()["byRep"].toObject().keys(), QStringList({ "current", "exactly-200" }));
}

TEST_F(VASWatchTest, ASeenRecordPast600DealsStartsAgain)
{
    for (const int count : { 600, 601 }) {
        const QString rep = QString::number(count);
        auto watch = open();
        watch->check(rep, many(count), {}, test::boardPlan());
        // One deal too many empties the whole record; it is not cut back to 600.
        EXPECT_EQ(stored()["byRep"][rep]["seen"].toObject().size(), count == 600 ? 600 : 0);
        // Emptied: the next pass sees every deal for the first time and raises nothing.
        std::vector<HubSpotDeal> bare = many(count);
        for (auto& deal : bare)
            deal.extras.sold.clear();
        // With 600 deals remembered, every one has lost its Tint and gives a loss. With the record
        // emptied there is nothing to compare against.
        EXPECT_EQ(watch->check(rep, bare, {}, test::boardPlan()).size(), count == 600 ? 600u : 0u);
    }
}

TEST_F(VASWatchTest, LossesLiveThreeDaysToTheSecond)
{
    auto watch = open();
    watch->check("rep-1", {}, { soldDeal("c", "C", "1") }, test::boardPlan());
    // 259200 seconds are 3 x 24 x 3600. At exactly that age the loss still stands, and one second
    // later it is gone. The pass made here must not renew its time, or the next one would still
    // find it.
    now = start.addSecs(259200);
    EXPECT_EQ(watch->check("rep-1", {}, {}, test::boardPlan()).size(), 1u);
    now = start.addSecs(259201);
    EXPECT_TRUE(watch->check("rep-1", {}, {}, test::boardPlan()).empty());
}

TEST_F(VASWatchTest, ReadsTheOlderOneRepFileUnderTheEmptyKey)
{
    // The older layout has seen, dismissed and losses at the top, with no byRep. The Warranty loss
    // is both stored and dismissed, and it has no customer; neither loss has a vehicle, so those
    // keys may be absent.
    write(R"({"seen": {"77": {"Tint": 695}}, "dismissed": ["77|Warranty"], "losses": [
        {"id": "77|Warranty", "kind": "product", "dealID": "77", "reference": "XYZ789", "product": "Warranty",
         "price": 2200, "margin": 1000, "noticed": 736214400},
        {"id": "77|Dashcam", "kind": "product", "dealID": "77", "reference": "XYZ789", "customer": "Kim",
         "product": "Dashcam", "price": 799, "margin": 403.36, "noticed": 736214400}]})");
    auto watch = open();
    // The dismissed loss is stored still, but never stands.
    const auto standing = watch->standing("");
    ASSERT_EQ(standing.size(), 1u);
    EXPECT_EQ(standing[0].id, "77|Dashcam");
    EXPECT_EQ(standing[0].customer, "Kim");
    EXPECT_FALSE(standing[0].vehicle);
    // The stored 736214400 must read as this moment, so the file counts seconds from 1 January
    // 2001 UTC, not from 1970.
    EXPECT_EQ(standing[0].noticed, start); // 1 May 2024 00:00 UTC
    EXPECT_TRUE(watch->standing("rep-1").empty());

    now = now.addSecs(60);
    // Deal 77 now comes without products. Tint was in the old seen record, so its loss is raised,
    // which shows that the old memory is used and not merely kept.
    watch->check("", { soldDeal("77", "XYZ789", "1") }, {}, test::boardPlan());
    const QJsonObject rewritten = stored().toObject();
    // The first save moves everything under byRep, and none of the old top-level keys remain.
    EXPECT_EQ(rewritten.keys(), QStringList({ "byRep" }));
    EXPECT_EQ(rewritten["byRep"].toObject().keys(), QStringList({ "" }));
    EXPECT_EQ(idsOf(watch->standing("")), QStringList({ "77|Tint", "77|Dashcam" }));
}

TEST_F(VASWatchTest, AnUnreadableFileIsKeptAside)
{
    // One fault per text: not JSON, byRep not an object, dismissed missing, a kind that is not
    // known, and a price given as text in the older layout. A single bad value sets the whole file
    // aside.
    const std::vector<QByteArray> contents {
        "{not json",
        R"({"byRep": 5})",
        R"({"byRep": {"a": {"seen": {}, "losses": []}}})",
        R"({"byRep": {"a": {"seen": {}, "dismissed": [], "losses": [{"id": "1|Tint", "kind": "lost",
            "dealID": "1", "reference": "R", "product": "Tint", "price": 1, "margin": 1, "noticed": 1}]}}})",
        R"({"seen": {"1": {"Tint": "695"}}, "losses": [], "dismissed": []})",
    };
    for (const QByteArray& content : contents) {
        // The clock stands still, so every round uses the same name for the file kept aside.
        // Clearing the folder keeps one round from meeting the last one's copy.
        QDir(folder).removeRecursively();
        write(content);
        // Only the opening is captured, so the file must be read, moved and reported while the
        // watch is being constructed.
        testing::internal::CaptureStderr();
        auto watch = open();
        const std::string said = testing::internal::GetCapturedStderr();

        const QString aside = path() + ".unreadable-20240501T000000Z";
        EXPECT_EQ(test::readFile(aside), content) << content.constData();
        // The file is moved, not copied, which leaves the path free for a new one.
        EXPECT_FALSE(QFile::exists(path()));
        EXPECT_NE(said.find("kept as vas-watch.json.unreadable-20240501T000000Z"), std::string::npos) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1);

        // The watch must still work after a bad file: it starts empty, saves under the usual name
        // and leaves the copy untouched.
        watch->check("a", {}, { soldDeal("c", "C", "1") }, test::boardPlan());
        EXPECT_EQ(stored()["byRep"]["a"]["losses"].toArray().size(), 1);
        EXPECT_EQ(test::readFile(aside), content);
    }
}

TEST_F(VASWatchTest, AlsoWatchRecordsANewDealOnly)
{
    auto watch = open();
    watch->alsoWatch("rep-1", withProducts({ extra("Warranty", 2200) }));
    EXPECT_EQ(stored()["byRep"]["rep-1"]["seen"]["77"].toObject(), test::props(R"({"Warranty": 2200})"));
    // Removing the file makes a save visible: had the second call written anything, the file would
    // be back.
    QFile::remove(path());
    watch->alsoWatch("rep-1", withProducts({ extra("Tint", 695) })); // already seen: no change, no save
    EXPECT_FALSE(QFile::exists(path()));
    // The loss is Warranty alone, so the second call neither replaced the first record nor added
    // Tint to it.
    EXPECT_EQ(
        idsOf(watch->check("rep-1", { withProducts({}) }, {}, test::boardPlan())), QStringList({ "77|Warranty" }));
}
