#include "hubspot/deal_cache.h"
#include "support/stored_json.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <limits>

using namespace kestrove;

namespace {

HubSpotDeal deal(const QString& id, const QString& name = "ABC123 - Jane Citizen")
{
    return HubSpotDeal(id, name, std::nullopt, std::nullopt, false, std::nullopt, std::nullopt, std::nullopt);
}

// A deal with every kind of field set, so a round trip through the file shows any loss.
HubSpotDeal richDeal()
{
    HubSpotDeal rich("9001", "XYZ789 - Sam Smith", QStringLiteral("closedwon"), QStringLiteral("25990.00"), true,
        QDateTime::fromMSecsSinceEpoch(1718000000123, QTimeZone::utc()),
        HubSpotDeal::Vehicle(QStringLiteral("Toyota"), QStringLiteral("Hilux SR5"), QStringLiteral("2019"),
            QUrl(QStringLiteral("https://cdn.example.test/1.jpg")), std::nullopt, QStringLiteral("North hub"),
            std::nullopt),
        QStringLiteral("A-77"));
    rich.ownerID = QStringLiteral("42");
    rich.siteState = QStringLiteral("QLD");
    rich.soldAt = QDateTime::fromMSecsSinceEpoch(1718100000999, QTimeZone::utc());
    rich.extras.sold = { DealExtras::Extra("Tint", QStringLiteral("Ceramic"), 695, std::nullopt) };
    rich.driveAway.egc = 25990;
    rich.driveAway.charges = { { "CTP", 512.4 } };
    return rich;
}

QDateTime at(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc());
}

QStringList idsOf(const DealCache::Entry& entry)
{
    QStringList ids;
    for (const HubSpotDeal& d : entry.deals)
        ids << d.id();
    return ids;
}

QString cacheFile()
{
    return QDir(test::dataRoot()).filePath("deal-cache.json");
}

void writeCacheFile(const QByteArray& bytes)
{
    QFile file(cacheFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(DealCache, WithoutAFolderItLivesInMemoryOnly)
{
    DealCache cache(std::nullopt);
    EXPECT_FALSE(cache.file());
    cache.replace({ deal("1") }, "national|1709215200", at(1000));
    cache.merge({ deal("2") }, "national|1709215200", at(2000));
    ASSERT_TRUE(cache.entry("national|1709215200"));
    EXPECT_EQ(idsOf(*cache.entry("national|1709215200")), QStringList({ "1", "2" }));
    EXPECT_TRUE(QDir(test::dataRoot()).isEmpty());
}

TEST(DealCache, ListsComeBackFromTheFileEqual)
{
    const QString folder = QDir(test::dataRoot()).filePath("nested/folder");
    const std::vector<HubSpotDeal> deals { richDeal(), deal("1") };
    {
        DealCache cache(folder);
        EXPECT_FALSE(QDir(folder).exists()); // made on the first save, not before
        cache.replace(deals, "sold|QLD|1709215200|0", at(1718000000123));
        cache.replace({}, "sold|all|1|2", at(5));
    }
    DealCache reread(folder);
    ASSERT_TRUE(reread.entry("sold|QLD|1709215200|0"));
    EXPECT_EQ(*reread.entry("sold|QLD|1709215200|0"), (DealCache::Entry { deals, at(1718000000123) }));
    ASSERT_TRUE(reread.entry("sold|all|1|2"));
    EXPECT_TRUE(reread.entry("sold|all|1|2")->deals.empty());

    // One compact object keyed as the caller keyed it; "synced" in seconds since 2001.
    const QJsonObject file = StoredJson::parseObject(test::readFile(QDir(folder).filePath("deal-cache.json")));
    EXPECT_EQ(file.keys(), QStringList({ "sold|QLD|1709215200|0", "sold|all|1|2" }));
    EXPECT_DOUBLE_EQ(file["sold|QLD|1709215200|0"].toObject()["synced"].toDouble(), 739692800.123);
    EXPECT_FALSE(test::readFile(QDir(folder).filePath("deal-cache.json")).contains('\n'));
}

TEST(DealCache, AFileIsReadListByListAndDealByDeal)
{
    const QByteArray good = StoredJson::serialize(DealCache::Entry { { deal("1") }, at(10) }.toJson());
    const QByteArray twoDeals
        = StoredJson::serialize(deal("1").toJson()) + "," + StoredJson::serialize(deal("2").toJson());
    struct Case {
        const char* name;
        QByteArray bytes;
        QStringList kept; // the keys that read, beside "k" when it is kept
        std::optional<DealCache::Entry> k; // what "k" reads as
    };
    const DealCache::Entry whole { { deal("1") }, at(10) };
    const Case cases[] = {
        { "not JSON", "not json", {}, std::nullopt },
        { "not an object", "[" + good + "]", {}, std::nullopt },
        { "cut short", "{\"k\":" + good.left(40), {}, std::nullopt },
        { "a list without \"synced\"", "{\"k\":" + good + ",\"bad\":{\"deals\":[]}}", { "k" }, whole },
        { "a list without \"deals\"", "{\"k\":" + good + ",\"bad\":{\"synced\":10}}", { "k" }, whole },
        { "a list whose \"synced\" is no date", "{\"k\":" + good + ",\"bad\":{\"deals\":[],\"synced\":\"x\"}}", { "k" },
            whole },
        { "a list that is no object", "{\"k\":" + good + ",\"bad\":[]}", { "k" }, whole },
        // The deals that read stay; the list counts as never synced, so its next refresh reads it whole.
        { "one deal that does not read", "{\"k\":{\"deals\":[" + twoDeals + ",{\"id\":\"3\"}],\"synced\":10}}", { "k" },
            DealCache::Entry { { deal("1"), deal("2") }, DealCache::unsynced() } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeCacheFile(c.bytes);
        DealCache cache(test::dataRoot());
        EXPECT_EQ(cache.entry("k"), c.k);
        EXPECT_FALSE(cache.entry("bad"));
        EXPECT_EQ(test::readFile(cacheFile()), c.bytes) << "left as it is until the next change";

        cache.replace({ deal("3") }, "new", at(0));
        QStringList keys = StoredJson::parseObject(test::readFile(cacheFile())).keys();
        keys.sort();
        EXPECT_EQ(keys, c.kept + QStringList { "new" });
    }
}

TEST(DealCache, ADealThatCannotBeReadBackIsNotWritten)
{
    HubSpotDeal unstorable = deal("2");
    unstorable.driveAway.egc = std::numeric_limits<double>::quiet_NaN();
    DealCache cache(test::dataRoot());
    cache.replace({ deal("1"), unstorable, deal("3") }, "k", at(10));
    cache.replace({ deal("4") }, "other", at(20));
    EXPECT_EQ(idsOf(*cache.entry("k")), QStringList({ "1", "2", "3" })) << "the run keeps what it was given";

    DealCache reread(test::dataRoot());
    EXPECT_EQ(reread.entry("k"), (DealCache::Entry { { deal("1"), deal("3") }, DealCache::unsynced() }));
    EXPECT_EQ(reread.entry("other"), (DealCache::Entry { { deal("4") }, at(20) }));
}

TEST(DealCache, MergePutsNewCopiesOverStoredOnes)
{
    DealCache cache(test::dataRoot());
    cache.replace({ deal("A"), deal("B", "old name") }, "k", at(1000));
    cache.merge({ deal("B", "new name"), deal("C") }, "k", at(2000));

    const DealCache::Entry merged = *cache.entry("k");
    EXPECT_EQ(merged.synced, at(2000));
    EXPECT_EQ(idsOf(merged), QStringList({ "A", "B", "C" }));
    EXPECT_EQ(merged.deals[1].name, "new name");
    EXPECT_EQ(*DealCache(test::dataRoot()).entry("k"), merged); // saved
}

TEST(DealCache, MergeCollapsesRepeatedIds)
{
    DealCache cache(std::nullopt);
    cache.replace({ deal("A", "first"), deal("A", "second") }, "k", at(0));
    EXPECT_EQ(cache.entry("k")->deals.size(), 2u); // replace keeps what it is given

    cache.merge({ deal("B", "one"), deal("B", "two") }, "k", at(1));
    const DealCache::Entry merged = *cache.entry("k");
    EXPECT_EQ(idsOf(merged), QStringList({ "A", "B" }));
    EXPECT_EQ(merged.deals[1].name, "two");
}

TEST(DealCache, MergingNothingOnlyMovesTheSyncTime)
{
    DealCache cache(std::nullopt);
    cache.merge({}, "fresh", at(5));
    ASSERT_TRUE(cache.entry("fresh"));
    EXPECT_TRUE(cache.entry("fresh")->deals.empty());

    cache.replace({ deal("A") }, "k", at(1));
    cache.merge({}, "k", at(9));
    EXPECT_EQ(*cache.entry("k"), (DealCache::Entry { { deal("A") }, at(9) }));
}

TEST(DealCache, KeepDropsOtherDealsButNotTheEntry)
{
    DealCache cache(test::dataRoot());
    cache.replace({ deal("A"), deal("B"), deal("C") }, "k", at(7));
    cache.keep({ "C", "A", "Z" }, "k");
    EXPECT_EQ(idsOf(*cache.entry("k")), QStringList({ "A", "C" }));

    cache.keep({}, "k");
    EXPECT_EQ(*cache.entry("k"), (DealCache::Entry { {}, at(7) }));
    EXPECT_EQ(*DealCache(test::dataRoot()).entry("k"), (DealCache::Entry { {}, at(7) }));
}

TEST(DealCache, KeepWithoutAnEntryDoesNotWrite)
{
    DealCache cache(test::dataRoot());
    cache.keep({ "A" }, "missing");
    EXPECT_FALSE(cache.entry("missing"));
    EXPECT_FALSE(QFile::exists(cacheFile()));
}

TEST(DealCache, ForgetRemovesTheEntryFromTheFile)
{
    DealCache cache(test::dataRoot());
    cache.replace({ deal("A") }, "a", at(1));
    cache.replace({ deal("B") }, "b", at(1));
    cache.forget("a");
    cache.forget("never there");
    EXPECT_FALSE(cache.entry("a"));
    EXPECT_EQ(StoredJson::parseObject(test::readFile(cacheFile())).keys(), QStringList({ "b" }));
}

TEST(DealCache, AFailedSaveKeepsTheChangeInMemory)
{
    // A plain file where the folder should be: the folder cannot be made, so nothing is written.
    const QString blocked = QDir(test::dataRoot()).filePath("blocked");
    QFile(blocked).open(QIODevice::WriteOnly);
    DealCache cache(QDir(blocked).filePath("inner"));
    cache.replace({ deal("A") }, "k", at(1));
    ASSERT_TRUE(cache.entry("k"));
    EXPECT_EQ(idsOf(*cache.entry("k")), QStringList({ "A" }));
}
