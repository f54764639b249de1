#include "notes/vas_outcome_pass.h"
#include "test_support.h"

#include <QCryptographicHash>

#include <numeric>

#include <gtest/gtest.h>

namespace kestrove {
namespace {

using Mention = VasOutcomePass::VASMention;

TEST(VasProducts, ListAndBrief)
{
    EXPECT_EQ(defaultVAS(),
        (QStringList { "Paint", "Interior", "Exterior", "Service plan", "Warranty", "Platinum", "Scratch and dent",
            "Dashcam", "Tint", "Roadside", "Detailing", "CarPlay", "Accessories" }));
    for (const QString& product : defaultVAS()) {
        EXPECT_TRUE(VasOutcomePass::vasAliases().contains(product)) << product.toStdString();
        EXPECT_FALSE(VasOutcomePass::vasKeywords().value(product).isEmpty()) << product.toStdString();
    }
    EXPECT_EQ(VasOutcomePass::vasBrief({ QStringLiteral("Tint"), QStringLiteral("Gold plating"),
                  QStringLiteral("Platinum") }),
        QStringLiteral("Tint — also called: window tint, tinting the windows\nGold plating\n"
                       "Platinum — also called: the platinum package — servicing with us combined with warranty cover"));
    EXPECT_EQ(QCryptographicHash::hash(VasOutcomePass::vasPrompt().toUtf8(), QCryptographicHash::Sha256).toHex(),
        QByteArray("55d04a9eb10b5a2b713ee50c2ba84c641ccea4234a843cdc3cdbd11d3307727a"));
}

TEST(VasSpread, PicksEvenlyWithBothEnds)
{
    std::vector<qsizetype> thirty(30);
    std::iota(thirty.begin(), thirty.end(), 0);
    // i × 29 / 11, rounded half away from zero.
    EXPECT_EQ(VasOutcomePass::spread(thirty, 12),
        (std::vector<qsizetype> { 0, 3, 5, 8, 11, 13, 16, 18, 21, 24, 26, 29 }));
    // 1 × 3 / 2 = 1.5 rounds up.
    EXPECT_EQ(VasOutcomePass::spread({ 10, 20, 30, 40 }, 3), (std::vector<qsizetype> { 10, 30, 40 }));
    const std::vector<qsizetype> twelve(12, 7);
    EXPECT_EQ(VasOutcomePass::spread(twelve, 12), twelve);
    EXPECT_EQ(VasOutcomePass::spread(thirty, 1), thirty);
    EXPECT_TRUE(VasOutcomePass::spread({}, 12).empty());
}

TEST(VasMentions, FindsKeywordsInsideWordsWithWindows)
{
    const QString filler = QString(100, u'x');
    const QString text = filler + QStringLiteral(" The TINTED windows. ") + QString(600, u'y')
        + QStringLiteral(" Versatile, and the Paintwork. ");
    const auto mentions = VasOutcomePass::vasMentions(text, defaultVAS() + QStringList { QStringLiteral("Gold") });
    ASSERT_EQ(mentions.size(), 3u);
    // Product order, not text order.
    EXPECT_EQ(mentions[0].product, QStringLiteral("Paint"));
    EXPECT_EQ(mentions[1].product, QStringLiteral("Tint"));
    EXPECT_EQ(mentions[2].product, QStringLiteral("Roadside")); // "rsa" inside "Versatile"
    // "tint" starts at 105: the window runs from the start to 425, as written (not lower-cased).
    EXPECT_EQ(mentions[1].excerpts, QStringList { text.first(425) });
    const qsizetype paint = text.indexOf(QStringLiteral("Paintwork"));
    EXPECT_EQ(mentions[0].excerpts, QStringList { text.sliced(paint - 220) });
    EXPECT_TRUE(VasOutcomePass::vasMentions(QStringLiteral("nothing to see"), defaultVAS()).empty());
}

TEST(VasMentions, ManyMentionsGiveAtMostTwelveSeparateExcerpts)
{
    QString text;
    for (int i = 0; i < 30; ++i)
        text += QStringLiteral("warranty ") + QString(91, u'.') + u' ';
    const auto mentions = VasOutcomePass::vasMentions(text, { QStringLiteral("Warranty") });
    ASSERT_EQ(mentions.size(), 1u);
    // Mentions every 101 characters: 12 of the 30 are picked (0, 303, 505, 808, ...) and a window
    // that starts inside the last one taken is skipped.
    EXPECT_EQ(mentions[0].excerpts,
        (QStringList { text.first(320), text.sliced(588, 540), text.sliced(1396, 540), text.sliced(2204, 540) }));
}

TEST(VasMentions, OffsetsCountCharactersAsWritten)
{
    // "İ" lower-cases to two code points; the window is still 220 characters of the text as written.
    const QString text = QString(300, QChar(0x130)) + QStringLiteral(" tint");
    const auto mentions = VasOutcomePass::vasMentions(text, { QStringLiteral("Tint") });
    ASSERT_EQ(mentions.size(), 1u);
    EXPECT_EQ(mentions[0].excerpts, QStringList { text.sliced(81) });
}

struct Outcome {
    const char* product;
    const char* excerpt;
    std::optional<QString> expected;
};

void PrintTo(const Outcome& c, std::ostream* out)
{
    *out << c.excerpt;
}

class PlainOutcome : public ::testing::TestWithParam<Outcome> { };

TEST_P(PlainOutcome, ReadsTheClauseAroundTheProduct)
{
    EXPECT_EQ(VasOutcomePass::plainOutcome(
                  QString::fromUtf8(GetParam().product), { QStringLiteral("nothing here"), QString::fromUtf8(GetParam().excerpt) }),
        GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Excerpts, PlainOutcome,
    ::testing::Values(Outcome { "Paint", "they said no to the paint", QStringLiteral("declined") },
        Outcome { "Tint", "and the tint is in", QStringLiteral("taken") },
        Outcome { "Warranty", "happy to think about the warranty", QStringLiteral("still deciding") },
        Outcome { "Scratch and dent", "No to the Scratch and dent cover", QStringLiteral("declined") },
        Outcome { "Service plan", "the servicing was mentioned", std::nullopt },
        Outcome { "Service plan", "the service plan, they didn't want it", std::nullopt },
        Outcome { "Service plan", "the service plan they didn't want", QStringLiteral("declined") },
        Outcome { "Dashcam", "she took the dashcam", QStringLiteral("taken") },
        Outcome { "Dashcam", "he declined, but the dashcam is in", QStringLiteral("taken") },
        Outcome { "Roadside", "roadside signed up", QStringLiteral("taken") },
        Outcome { "Roadside", "will come back to roadside", QStringLiteral("still deciding") },
        Outcome { "Tint", "tint came up", std::nullopt }, Outcome { " ", "no to the tint", std::nullopt }),
    [](const auto& info) { return std::to_string(info.index); });

} // namespace
} // namespace kestrove
