#include "unplaced_sheet.h"

#include "test_support.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace kestrove {
namespace {

TEST(UnplacedSheet, LengthFromSize)
{
    const struct {
        std::optional<qint64> bytes;
        const char* text;
    } cases[] = {
        { 0, "0s" },
        { 7'999, "0s" },
        { 8'000, "1s" },
        { 341'600, "42s" }, // 42.7 s
        { 479'999, "59s" },
        { 480'000, "1m 0s" },
        { 1'000'000, "2m 5s" },
        { 1'496'000, "3m 7s" },
        { 57'600'000, "120m 0s" },
        { std::nullopt, "recording" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(UnplacedSheet::lengthText(c.bytes), c.text) << (c.bytes ? *c.bytes : -1);
}

TEST(UnplacedSheet, LengthOfTheFileOnDisk)
{
    const QString path = QDir(test::dataRoot()).filePath("visit.m4a");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(1'000'000, 'a'));
    file.close();
    EXPECT_EQ(UnplacedSheet::lengthOf(QUrl::fromLocalFile(path)), "2m 5s");
    EXPECT_EQ(UnplacedSheet::lengthOf(QUrl::fromLocalFile(path + ".missing")), "recording");
    EXPECT_EQ(UnplacedSheet::lengthOf(QUrl::fromLocalFile(test::dataRoot())), "recording"); // a folder
    EXPECT_EQ(UnplacedSheet::lengthOf(QUrl()), "recording");
    EXPECT_EQ(UnplacedSheet::lengthOf(QUrl("https://example.com/visit.m4a")), "recording");
}

TEST(UnplacedSheet, TypedReferenceIsUpperCasedAndNeverTrimmed)
{
    EXPECT_EQ(UnplacedSheet::typed(" ab12c "), " AB12C ");
    EXPECT_EQ(UnplacedSheet::typed("straße"), "STRASSE");
}

} // namespace
} // namespace kestrove
