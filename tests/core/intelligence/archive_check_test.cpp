#include "intelligence/archive_check.h"

#include "test_support.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace kestrove {
namespace {

struct ListingCase {
    const char* name;
    const char* listing;
    bool safe;
};

void PrintTo(const ListingCase& listing, std::ostream* out)
{
    *out << listing.name;
}

class StaysInside : public ::testing::TestWithParam<ListingCase> { };

TEST_P(StaysInside, ReadsAVerboseListing)
{
    EXPECT_EQ(ArchiveCheck::staysInside(GetParam().listing, test::dataRoot()), GetParam().safe);
}

#define ENTRY(type) type " 0/0               0 2024-05-01 10:00 "

INSTANTIATE_TEST_SUITE_P(Listings, StaysInside,
    ::testing::Values(
        ListingCase { "EnginePackage",
            ENTRY("-rwxr-xr-x") "\"kestrove-engine\"\n" ENTRY("drwxr-xr-x") "\"lib/\"\n" ENTRY(
                "-rw-r--r--") "\"lib/libggml.so.1\"\n" ENTRY("lrwxrwxrwx") "\"lib/libggml.so\" -> "
                                                                           "\"libggml.so.1\"\n" ENTRY(
                                                                               "lrwxrwxrw"
                                                                               "x") "\"bi"
                                                                                    "n/"
                                                                                    "engi"
                                                                                    "ne\""
                                                                                    " -> "
                                                                                    "\".."
                                                                                    "/kes"
                                                                                    "trov"
                                                                                    "e-"
                                                                                    "engi"
                                                                                    "ne\""
                                                                                    "\n" ENTRY(
                                                                                        "hrwxr-xr-x") "\"engine-copy\" "
                                                                                                      "link to "
                                                                                                      "\"kestrove-"
                                                                                                      "engine\"\n",
            true },
        ListingCase { "ModelStore",
            ENTRY("-rw-r--r--") "\"models/manifests/kestrove.local/kestrove/brain/1\"\n" ENTRY(
                "-rw-r--r--") "\"./models/blobs/sha256-00aa\"\n",
            true },
        ListingCase { "NameWithQuotesAndArrows", ENTRY("-rw-r--r--") "\"odd \\\"x\\\" -> y\\nz\"\n", true },
        ListingCase { "Empty", "", true },
        ListingCase { "AbsoluteName", ENTRY("-rw-r--r--") "\"/etc/cron.d/engine\"\n", false },
        ListingCase { "DotDotName", ENTRY("-rw-r--r--") "\"models/../../.bashrc\"\n", false },
        ListingCase { "LinkOutside", ENTRY("lrwxrwxrwx") "\"lib\" -> \"../lib\"\n", false },
        ListingCase { "AbsoluteLink", ENTRY("lrwxrwxrwx") "\"lib\" -> \"/usr/lib\"\n", false },
        ListingCase { "LinkUpAndOut", ENTRY("lrwxrwxrwx") "\"a/b\" -> \"../../x\"\n", false },
        ListingCase { "LinkThroughALink",
            ENTRY("lrwxrwxrwx") "\"up\" -> \".\"\n" ENTRY("lrwxrwxrwx") "\"up/esc\" -> \"../x\"\n", false },
        ListingCase { "TargetThroughALink",
            ENTRY("lrwxrwxrwx") "\"d/s\" -> \".\"\n" ENTRY("lrwxrwxrwx") "\"x\" -> \"d/s/../..\"\n", false },
        ListingCase { "WrittenThroughALink",
            ENTRY("lrwxrwxrwx") "\"lib\" -> \"sub\"\n" ENTRY("-rw-r--r--") "\"lib/file\"\n", false },
        ListingCase { "HardLinkOutside", ENTRY("hrw-r--r--") "\"x\" link to \"/etc/passwd\"\n", false },
        ListingCase { "HardLinkUp", ENTRY("hrw-r--r--") "\"x\" link to \"../secret\"\n", false },
        // A hard link to a symbolic link is that link again, read from the hard link's folder.
        // clang-format off
        ListingCase { "HardLinkToALinkThatClimbsFromHere",
            ENTRY("lrwxrwxrwx") "\"a/b/up\" -> \"../../x\"\n"
            ENTRY("hrwxrwxrwx") "\"top\" link to \"a/b/up\"\n", false },
        ListingCase { "HardLinkToAHardLinkToALink",
            ENTRY("lrwxrwxrwx") "\"a/b/up\" -> \"../../x\"\n"
            ENTRY("hrwxrwxrwx") "\"a/b/same\" link to \"a/b/up\"\n"
            ENTRY("hrwxrwxrwx") "\"top\" link to \"a/b/same\"\n", false },
        ListingCase { "WrittenThroughAHardLinkToALink",
            ENTRY("lrwxrwxrwx") "\"a/up\" -> \"..\"\n"
            ENTRY("hrwxrwxrwx") "\"b\" link to \"a/up\"\n"
            ENTRY("-rw-r--r--") "\"b/file\"\n", false },
        ListingCase { "HardLinkToALinkThatStaysInside",
            ENTRY("lrwxrwxrwx") "\"a/up\" -> \"../x\"\n"
            ENTRY("hrwxrwxrwx") "\"a/same\" link to \"a/up\"\n", true },
        // clang-format on
        ListingCase { "Device", "crw-r--r-- 0/0 1,3 2024-05-01 10:00 \"null\"\n", false },
        ListingCase { "Fifo", ENTRY("prw-r--r--") "\"pipe\"\n", false },
        ListingCase { "Unquoted", ENTRY("-rw-r--r--") "kestrove-engine\n", false },
        ListingCase { "TrailingText", ENTRY("-rw-r--r--") "\"a\" and more\n", false }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ArchiveCheck, LinksAlreadyInTheFolderCount)
{
    const QString folder = test::dataRoot();
    ASSERT_TRUE(QFile::link(QStringLiteral("."), folder + QStringLiteral("/up")));
    EXPECT_FALSE(ArchiveCheck::staysInside(ENTRY("lrwxrwxrwx") "\"up/esc\" -> \"../x\"\n", folder));
    EXPECT_FALSE(ArchiveCheck::staysInside(ENTRY("-rw-r--r--") "\"up/file\"\n", folder));
    EXPECT_TRUE(ArchiveCheck::staysInside(ENTRY("-rw-r--r--") "\"down/file\"\n", folder));
    // Nor is a link on disk taken as a hard link's target: what it points at is not known here.
    EXPECT_FALSE(ArchiveCheck::staysInside(ENTRY("hrwxrwxrwx") "\"twin\" link to \"up\"\n", folder));
}

TEST(ArchiveCheck, AFolderToStayWithin)
{
    const QString folder = test::dataRoot();
    const QByteArray store = "models";
    struct Case {
        const char* listing;
        bool safe;
    };
    const Case cases[] = {
        { ENTRY("drwxr-xr-x") "\"./\"\n" ENTRY("drwxr-xr-x") "\"models/\"\n" ENTRY(
              "-rw-r--r--") "\"./models/manifests/kestrove.local/kestrove/brain/1\"\n",
            true },
        { ENTRY("-rwxr-xr-x") "\"kestrove-engine\"\n", false },
        { ENTRY("-rw-r--r--") "\"models/blob\"\n" ENTRY("-rw-r--r--") "\"lib/libggml.so\"\n", false },
        { ENTRY("-rw-r--r--") "\"models\"\n", false },
        { ENTRY("lrwxrwxrwx") "\"models\" -> \"lib\"\n", false },
        { ENTRY("-rw-r--r--") "\"modelsx/blob\"\n", false },
        // A second name for a file outside the store, such as the engine itself.
        { ENTRY("hrwxr-xr-x") "\"models/x\" link to \"kestrove-engine\"\n", false },
        { ENTRY("-rw-r--r--") "\"models/a\"\n" ENTRY("hrw-r--r--") "\"models/b\" link to \"models/a\"\n", true },
        { ENTRY("lrwxrwxrwx") "\"models/x\" -> \"../kestrove-engine\"\n", false },
        { ENTRY("lrwxrwxrwx") "\"models/blobs/x\" -> \"../y\"\n", true },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ArchiveCheck::staysInside(c.listing, folder, store), c.safe) << c.listing;
        EXPECT_TRUE(ArchiveCheck::staysInside(c.listing, folder) || !c.safe) << c.listing;
    }
}

} // namespace
} // namespace kestrove
