#include "support/atomic_file.h"
#include "support/data_root.h"
#include "support/money_text.h"
#include "support/network.h"
#include "support/relative_time.h"
#include "support/rfc3339.h"
#include "support/stored_json.h"
#include "support/whole_number.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <limits>

#include <csignal>
#include <sys/resource.h>

using namespace kestrove;

namespace {

struct Sample {
    QString name;
    std::optional<double> price;
    QDateTime when;
    std::vector<QString> tags;

    static Sample fromJson(const QJsonObject& o)
    {
        return { StoredJson::required<QString>(o, "name"), StoredJson::optional<double>(o, "price"),
            StoredJson::required<QDateTime>(o, "when"), StoredJson::required<std::vector<QString>>(o, "tags") };
    }
    QJsonObject toJson() const
    {
        QJsonObject o;
        StoredJson::put(o, "name", name);
        StoredJson::put(o, "price", price);
        StoredJson::put(o, "when", when);
        StoredJson::put(o, "tags", tags);
        return o;
    }
};

} // namespace

TEST(StoredJson, ReadsRequiredAndOptionalKeysAndIgnoresUnknownOnes)
{
    const auto record = Sample::fromJson(test::props(R"({"name":"Ute","price":null,"when":0,"tags":["a"],"x":1})"));
    EXPECT_EQ(record.name, "Ute");
    EXPECT_FALSE(record.price);
    EXPECT_EQ(record.when, QDateTime(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc()));
    EXPECT_EQ(record.tags, std::vector<QString> { "a" });
}

TEST(StoredJson, FailsTheWholeRecordOnAMissingRequiredKeyOrAWrongType)
{
    for (const char* json : { R"({"when":0,"tags":[]})", R"({"name":1,"when":0,"tags":[]})",
             R"({"name":"a","price":"12","when":0,"tags":[]})", R"({"name":"a","when":"x","tags":[]})",
             R"({"name":"a","when":0,"tags":[1]})" }) {
        EXPECT_THROW(Sample::fromJson(test::props(json)), StoredJson::FormatError) << json;
    }
}

TEST(StoredJson, LeavesAbsentOptionalsOutAndRoundTripsDatesToTheMillisecond)
{
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(1715000000123, QTimeZone::utc());
    const Sample sample { "Ute", std::nullopt, when, { "x", "y" } };
    const QJsonObject json = sample.toJson();
    EXPECT_FALSE(json.contains("price"));
    const Sample back = Sample::fromJson(StoredJson::parseObject(StoredJson::serialize(json)));
    EXPECT_EQ(back.when, when);
    EXPECT_EQ(back.tags, sample.tags);
}

TEST(StoredJson, WholeNumbersRefuseFractionsAndOverflow)
{
    EXPECT_EQ(StoredJson::required<int>(test::props(R"({"n":42})"), "n"), 42);
    EXPECT_THROW(StoredJson::required<int>(test::props(R"({"n":4.5})"), "n"), StoredJson::FormatError);
    EXPECT_THROW(StoredJson::required<int>(test::props(R"({"n":1e12})"), "n"), StoredJson::FormatError);
    EXPECT_THROW(StoredJson::required<QDateTime>(test::props(R"({"n":1e300})"), "n"), StoredJson::FormatError);
}

TEST(Rfc3339, ReadsTheInternetDateTimeForms)
{
    const QDateTime expected = QDateTime(QDate(2024, 5, 1), QTime(9, 30, 0), QTimeZone::utc());
    EXPECT_EQ(parseRfc3339(u"2024-05-01T09:30:00Z"), expected);
    EXPECT_EQ(parseRfc3339(u"2024-05-01T19:30:00+10:00"), expected);
    EXPECT_EQ(parseRfc3339(u"2024-05-01T09:30:00.123Z"), expected.addMSecs(123));
    EXPECT_EQ(parseRfc3339(u"2024-05-01T09:30:00.1239Z"), expected.addMSecs(123));
    EXPECT_EQ(parseRfc3339(u"2024-05-01T09:30:00.5Z"), expected.addMSecs(500));
}

TEST(Rfc3339, RefusesAnythingLooser)
{
    for (const char16_t* text : { u"", u"2024-05-01", u"2024-05-01T09:30:00", u"2024-05-01 09:30:00Z",
             u"2024-02-30T09:30:00Z", u"2024-05-01T24:00:00Z", u"2024-05-01T09:30:00.Z", u"2024-05-01T09:30:00Zx",
             u"2024-05-01T09:30:00+1000", u"2024-5-01T09:30:00Z" }) {
        EXPECT_FALSE(parseRfc3339(text)) << QString::fromUtf16(text).toStdString();
    }
}

TEST(MoneyText, CutsTowardZeroAndGroups)
{
    struct Case {
        double amount;
        const char* text;
    };
    for (const Case& c : { Case { 1299.99, "$1,299" }, Case { 25990, "$25,990" }, Case { 0.99, "$0" },
             Case { -1299.99, "-$1,299" }, Case { std::numeric_limits<double>::quiet_NaN(), "$0" },
             Case { std::numeric_limits<double>::infinity(), "$1,000,000,000,000,000" },
             Case { 1e300, "$1,000,000,000,000,000" } }) {
        EXPECT_EQ(dollarText(c.amount), QString::fromUtf8(c.text)) << c.amount;
    }
    EXPECT_EQ(wholeDollars(1299.5), "1,299");
    EXPECT_EQ(dollarText(2200 / 1.1), "$2,000");
}

TEST(MoneyText, AustralianDollarsRoundToWholeDollarsInTheLocale)
{
    EXPECT_EQ(audText(999.9999999999999), "$1,000");
    EXPECT_EQ(audText(1299.4), "$1,299");
    EXPECT_EQ(audText(0), "$0");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QString abroad = audText(2200);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::Australia));
    EXPECT_EQ(abroad, "A$2,200");
}

TEST(RelativeTime, NamesTheLargestUnitThatDiffers)
{
    const QDateTime now(QDate(2024, 5, 17), QTime(10, 0), QTimeZone("Australia/Brisbane"));
    struct Case {
        QDateTime date;
        const char* text;
    };
    for (const Case& c :
        { Case { now, "now" }, Case { now.addSecs(-1), "1 second ago" }, Case { now.addSecs(-59), "59 seconds ago" },
            Case { now.addSecs(-60), "1 minute ago" }, Case { now.addSecs(-7199), "1 hour ago" },
            Case { now.addSecs(-7200), "2 hours ago" }, Case { now.addSecs(-23 * 3600), "23 hours ago" },
            Case { now.addDays(-1), "yesterday" }, Case { now.addDays(-3), "3 days ago" },
            Case { now.addDays(-8), "last week" }, Case { now.addDays(-15), "2 weeks ago" },
            Case { now.addMonths(-1), "last month" }, Case { now.addMonths(-5), "5 months ago" },
            Case { now.addYears(-2), "2 years ago" }, Case { now.addSecs(3600), "in 1 hour" },
            Case { now.addDays(1), "tomorrow" }, Case { now.addDays(2), "in 2 days" },
            Case { now.addMonths(1), "next month" }, Case { now.toUTC().addSecs(-120), "2 minutes ago" } }) {
        EXPECT_EQ(relativeText(c.date, now), QString::fromUtf8(c.text)) << c.text;
    }
    EXPECT_EQ(relativeText(QDateTime(), now), "");
}

TEST(AtomicFile, KeepsAnUnreadableFileAsideUnderAFreeName)
{
    const QString path = QDir(test::dataRoot()).filePath("state.json");
    const QDateTime at(QDate(2024, 5, 1), QTime(9, 30, 5), QTimeZone("Australia/Brisbane"));
    for (const char* content : { "first", "second" }) {
        ASSERT_TRUE(AtomicFile::write(path, content));
        AtomicFile::keepAside(path, at);
    }
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(test::readFile(path + ".unreadable-20240430T233005Z"), "first");
    EXPECT_EQ(test::readFile(path + ".unreadable-20240430T233005Z-2"), "second");
    EXPECT_FALSE(AtomicFile::keepAside(path, at)); // nothing left to move
}

TEST(WholeNumber, CutsTowardZeroButNotBelowAnExactResult)
{
    struct Case {
        double value;
        qint64 whole;
    };
    for (const Case& c : { Case { 2200 / 1.1, 2000 }, Case { 57.0 / 100 * 100, 57 }, Case { -2200 / 1.1, -2000 },
             Case { 1999.99, 1999 }, Case { 56.999, 56 }, Case { 0.9999999, 0 }, Case { -0.5, 0 }, Case { 0, 0 },
             Case { std::numeric_limits<double>::quiet_NaN(), 0 },
             Case { -std::numeric_limits<double>::infinity(), -1000000000000000 } }) {
        EXPECT_EQ(wholeTowardZero(c.value), c.whole) << c.value;
    }
}

TEST(DataRoot, IsAFreshTemporaryFolderInEveryTest)
{
    EXPECT_EQ(DataRoot::path(), test::dataRoot());
    EXPECT_TRUE(QDir(DataRoot::path()).isEmpty());
    EXPECT_TRUE(AtomicFile::write(DataRoot::file("sub/file.txt"), "one"));
    EXPECT_EQ(AtomicFile::read(DataRoot::file("sub/file.txt")), QByteArray("one"));
    EXPECT_FALSE(AtomicFile::read(DataRoot::file("missing.txt")));
}

namespace {

// The names in a folder, hidden ones included: a write must leave no temporary file behind.
QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

TEST(AtomicFile, AnOverwriteReplacesTheWholeFileAndLeavesNothingBeside)
{
    const QString path = DataRoot::file("cache.json");
    ASSERT_TRUE(AtomicFile::write(path, "the first, longer content"));
    ASSERT_TRUE(AtomicFile::write(path, "second"));
    EXPECT_EQ(AtomicFile::read(path), QByteArray("second"));
    EXPECT_EQ(entriesOf(DataRoot::path()), QStringList({ "cache.json" }));
}

TEST(AtomicFile, AFailedWriteLeavesTheOldFileAsItWas)
{
    const QString path = DataRoot::file("queue.json");
    ASSERT_TRUE(AtomicFile::write(path, "old content"));

    // The disk refuses anything past 4 KiB, as a full disk would, part-way through the write.
    rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = AtomicFile::write(path, QByteArray(64 * 1024, 'x'));
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(written);
    EXPECT_EQ(AtomicFile::read(path), QByteArray("old content"));
    EXPECT_EQ(entriesOf(DataRoot::path()), QStringList({ "queue.json" }));
}

TEST(Network, TheManagerRefusesAnotherThreadInEveryBuild)
{
    bool refused = false;
    test::runOnThread([&] {
        try {
            Network::manager();
        } catch (const std::logic_error&) {
            refused = true;
        }
    });
    EXPECT_TRUE(refused);
}
