/*
 * Checks which stored files a StorageWarden picks for deletion, in what order, and what a sweep
 * reports. The first tests feed hand-built items to condemned(), isOverBudget() and sweep(), so
 * they need no files on disk. The fixture tests write real files with set sizes and dates, turn
 * them into items through inventory(), and pass some of those to sweep(), which deletes from disk.
 * One constant warden serves both groups, so its two limits decide the ages and sizes used
 * throughout.
 */
#include "pipeline/storage_warden.h"

#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <map>

namespace kestrove {
namespace {

using Item = StorageWarden::Item;

} // namespace

// Sits outside the unnamed namespace because GoogleTest finds PrintTo by argument-dependent
// lookup, which searches the namespace of the item's type and would not look inside the unnamed
// one.
void PrintTo(const StorageWarden::Item& item, std::ostream* out)
{
    *out << item.path.toStdString() << " age " << item.age << " bytes " << item.bytes << (item.isFiled ? " filed" : "")
         << (item.isDerived ? " derived" : "");
}

namespace {

Item recording(const char* name, double age, qint64 bytes, bool filed = true)
{
    return Item { QString::fromUtf8(name), age, bytes, filed, false };
}

// The age is fixed at 1 second, far below the retention limit, so when such an item is condemned
// its age cannot be the cause.
Item derived(const char* name, qint64 bytes, bool filed = true)
{
    return Item { QString::fromUtf8(name), 1, bytes, filed, true };
}

QStringList paths(const std::vector<Item>& items)
{
    QStringList found;
    for (const Item& item : items)
        found << item.path;
    return found;
}

// Retention is 86400 seconds (one day) and the budget is 5000000000 bytes.
const StorageWarden warden { 86400, 5000000000 };

TEST(StorageWarden, FiledWorkingFilesGoFirstThenFiledRecordingsPastRetention)
{
    const std::vector<Item> items {
        recording("old.m4a", 86401, 10),
        recording("boundary.m4a", 86400, 10),
        recording("unfiled.m4a", 10000000, 10, false),
        derived("old-trimmed.m4a", 5),
        derived("waiting-trimmed.m4a", 5, false),
        derived("old-transcript.txt", 1),
    };
    // Order matters here: derived files come first, in inventory order, although old.m4a is listed
    // before them. The age limit is exclusive, so 86401 goes and 86400 stays.
    EXPECT_EQ(paths(warden.condemned(items)),
        (QStringList { "old-trimmed.m4a", "old-transcript.txt", "old.m4a" }));
}

TEST(StorageWarden, OverBudgetTheOldestFiledRecordingsGoUntilTheRestFits)
{
    const std::vector<Item> items {
        recording("newer.m4a", 100, 800000000),
        recording("older.m4a", 200, 700000000),
        recording("unfiled.m4a", 5000, 4100000000, false),
    };
    // The three files total 5600000000 bytes, 600000000 over budget. Dropping older.m4a leaves
    // 4900000000, which fits, so newer.m4a stays. The unfiled file is the oldest and counts
    // towards the total, yet is passed over.
    EXPECT_EQ(paths(warden.condemned(items)), (QStringList { "older.m4a" }));
    EXPECT_FALSE(warden.isOverBudget(warden.condemned(items), items));

    // Equal ages go in inventory order.
    const std::vector<Item> twins {
        recording("first.m4a", 100, 3000000000),
        recording("second.m4a", 100, 3000000000),
    };
    // Together 6000000000 bytes; removing one leaves 3000000000, so the second is kept.
    EXPECT_EQ(paths(warden.condemned(twins)), (QStringList { "first.m4a" }));
}

TEST(StorageWarden, UnfiledFilesStayHoweverFarOverBudget)
{
    const std::vector<Item> items {
        recording("waiting.m4a", 1e9, 6000000000, false),
        derived("waiting-trimmed.m4a", 1000000000, false),
    };
    EXPECT_TRUE(warden.condemned(items).empty());
    EXPECT_TRUE(warden.isOverBudget({}, items));
    // The report holds files deleted, bytes freed, bytes remaining and whether that remainder is
    // still over budget.
    EXPECT_EQ(warden.sweep(items), (StorageWarden::Report { 0, 0, 7000000000, true }));
    EXPECT_EQ(warden.sweep({}), (StorageWarden::Report { 0, 0, 0, false }));
}

class WardenFolders : public ::testing::Test {
protected:
    QString recordings = QDir(test::dataRoot()).filePath(QStringLiteral("Recordings"));
    QString working = QDir(test::dataRoot()).filePath(QStringLiteral("Processed"));
    // A fixed clock, passed to inventory() as well, makes the ages exact enough to compare with
    // equality.
    QDateTime now = QDateTime::fromSecsSinceEpoch(1714550400, QTimeZone::utc());

    void SetUp() override
    {
        QDir().mkpath(recordings);
        QDir().mkpath(working);
    }

    // Age is in seconds before the fixture's now. The checks are EXPECT rather than ASSERT because
    // a fatal assertion cannot be used in a function that returns a value.
    QString make(const QString& folder, const QString& name, qint64 bytes = 1, double age = 60)
    {
        const QString path = QDir(folder).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(bytes, 'x'));
        file.flush(); // before the date is set, so the write cannot move it
        EXPECT_TRUE(file.setFileTime(now.addMSecs(static_cast<qint64>(-age * 1000)), QFileDevice::FileModificationTime));
        return path;
    }

    // Keys are bare file names and emplace keeps the first of two equal ones, so names must differ
    // across both folders.
    std::map<QString, Item> byName(const std::vector<Item>& items)
    {
        std::map<QString, Item> found;
        for (const Item& item : items)
            found.emplace(QFileInfo(item.path).fileName(), item);
        return found;
    }
};

TEST_F(WardenFolders, InventoryListsBothFoldersWithSizesAgesAndWhoseFilesTheyAre)
{
    make(recordings, QStringLiteral("V1.m4a"), 300, 90000);
    make(recordings, QStringLiteral("V10.m4a"), 7); // another visit whose name begins with a filed one
    make(recordings, QStringLiteral("V1x.m4a"), 7);
    make(recordings, QStringLiteral(".hidden"), 2);
    make(working, QStringLiteral("V1-trimmed.m4a"), 40);
    make(working, QStringLiteral("V1-transcript.txt"), 4);
    make(working, QStringLiteral("V10-writeup.txt"), 4);
    QDir(recordings).mkdir(QStringLiteral("folder"));

    const auto items = StorageWarden::inventory(recordings, working, { QStringLiteral("V1") }, now);
    // Four recordings, the hidden one included, plus three working files; the subdirectory is not
    // listed.
    ASSERT_EQ(items.size(), 7u);
    for (size_t i = 0; i < items.size(); ++i)
        EXPECT_EQ(items[i].isDerived, i >= 4) << items[i].path.toStdString(); // recordings first
    auto found = byName(items);
    EXPECT_EQ(found.at("V1.m4a"), (Item { QDir(recordings).filePath("V1.m4a"), 90000, 300, true, false }));
    EXPECT_TRUE(found.at("V1-trimmed.m4a").isFiled);
    EXPECT_TRUE(found.at("V1-transcript.txt").isFiled);
    EXPECT_FALSE(found.at("V10.m4a").isFiled);
    EXPECT_FALSE(found.at("V1x.m4a").isFiled);
    EXPECT_FALSE(found.at("V10-writeup.txt").isFiled);
    EXPECT_FALSE(found.at(".hidden").isFiled);
    EXPECT_EQ(found.at(".hidden").bytes, 2);

    EXPECT_TRUE(StorageWarden::inventory(QStringLiteral("/nonexistent/a"), QStringLiteral("/nonexistent/b"), {}, now).empty());
}

TEST_F(WardenFolders, AJoinedVisitTakesItsStintsAndTheirOpeningClipsWithIt)
{
    QueuedSession joined;
    joined.recordingURL = QUrl::fromLocalFile(QDir(recordings).filePath("visit-AAAA.m4a"));
    joined.sourceRecordings = std::vector<QUrl> {
        QUrl::fromLocalFile(QDir(recordings).filePath("session-2025-03-01T04-05-06Z.m4a")),
        QUrl::fromLocalFile(QDir(recordings).filePath("session-2025-03-01T04-35-00Z.m4a")),
    };
    QueuedSession waiting;
    waiting.recordingURL = QUrl::fromLocalFile(QDir(recordings).filePath("session-2025-03-01T05-00-00Z.m4a"));

    for (const char* name : { "visit-AAAA.m4a", "session-2025-03-01T04-05-06Z.m4a", "opening-2025-03-01T04-05-06Z.m4a",
             "session-2025-03-01T04-35-00Z.m4a", "opening-2025-03-01T04-35-00Z.m4a",
             "session-2025-03-01T05-00-00Z.m4a", "opening-2025-03-01T05-00-00Z.m4a" })
        make(recordings, QString::fromUtf8(name), 10, 100000);
    make(working, QStringLiteral("visit-AAAA-trimmed.m4a"));
    make(working, QStringLiteral("session-2025-03-01T05-00-00Z-trimmed.m4a"));

    // The last argument names recordings still waiting, whose files must stay unfiled.
    const auto items = StorageWarden::inventory(recordings, working, StorageWarden::recordingNames(joined), now,
        StorageWarden::recordingNames(waiting));
    const StorageWarden::Report report = warden.sweep(items);
    // Five joined recordings of 10 bytes, opening clips included, and one trimmed file of 1 byte:
    // six files, 51 bytes.
    EXPECT_EQ(report.deleted, 6);
    EXPECT_EQ(report.freedBytes, 51);
    QStringList left = QDir(recordings).entryList(QDir::Files) + QDir(working).entryList(QDir::Files);
    left.sort();
    EXPECT_EQ(left,
        (QStringList { "opening-2025-03-01T05-00-00Z.m4a", "session-2025-03-01T05-00-00Z-trimmed.m4a",
            "session-2025-03-01T05-00-00Z.m4a" }));
}

TEST_F(WardenFolders, AFileOfAVisitNotYetFiledIsKeptWhateverItsName)
{
    make(recordings, QStringLiteral("A.m4a"), 1, 100000);
    make(recordings, QStringLiteral("A-retake.m4a"), 1, 100000);
    // "A-retake" also fits the filed name "A" followed by a hyphen, the pattern that makes
    // V1-trimmed.m4a belong to V1. The waiting name has to win, or an unfiled recording would
    // become deletable.
    const auto items = StorageWarden::inventory(recordings, working, { QStringLiteral("A") }, now,
        { QStringLiteral("A-retake") });
    auto found = byName(items);
    EXPECT_TRUE(found.at("A.m4a").isFiled);
    EXPECT_FALSE(found.at("A-retake.m4a").isFiled);
}

TEST_F(WardenFolders, AFileAlreadyGoneIsNotCountedAndTheSweepGoesOn)
{
    const QString gone = make(working, QStringLiteral("V-trimmed.m4a"), 100);
    const QString here = make(working, QStringLiteral("V-transcript.txt"), 30);
    const auto items = StorageWarden::inventory(recordings, working, { QStringLiteral("V") }, now);
    ASSERT_TRUE(QFile::remove(gone));
    // The inventory was taken before the removal and totals 130 bytes. Only the 30 actually
    // deleted are subtracted, so the missing file's 100 still count as remaining.
    EXPECT_EQ(warden.sweep(items), (StorageWarden::Report { 1, 30, 100, false }));
    EXPECT_FALSE(QFile::exists(here));
}

} // namespace
} // namespace kestrove
