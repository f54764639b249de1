#include "notes/spoken_number.h"
#include "notes/spoken_reference.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QSet>

namespace kestrove {
namespace {

struct Spoken {
    const char* text;
    const char* expected;
};

void PrintTo(const Spoken& spoken, std::ostream* out)
{
    *out << '"' << spoken.text << '"';
}

class SpokenDigits : public ::testing::TestWithParam<Spoken> { };

TEST_P(SpokenDigits, ReadsDigitByDigit)
{
    EXPECT_EQ(SpokenNumber::digits(QString::fromUtf8(GetParam().text)), QString::fromUtf8(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Phrases, SpokenDigits,
    ::testing::Values(Spoken { "oh four one two, three four five, six seven eight", "0412345678" },
        Spoken { "double five", "55" }, Spoken { "triple oh", "000" }, Spoken { "double double five", "55" },
        Spoken { "double the five", "55" }, Spoken { "Treble NINE then dbl 4", "99944" },
        Spoken { "thrice seven twice nought naught o", "7770000" }, Spoken { "1,300", "1300" },
        Spoken { "thirteen hundred", "1300" }, Spoken { "hundred", "" }, Spoken { "twenty one", "21" },
        Spoken { "twenty zero", "200" }, Spoken { "fourty two and ninety", "4290" },
        Spoken { "ten one", "101" }, Spoken { "two thousand", "2000" }, Spoken { "five hundred thousand", "500000" },
        Spoken { "double twenty one", "2121" }, Spoken { "no numbers here at all", "" },
        Spoken { "abc123def", "123" }, Spoken { "ref: 48, 213", "48213" }, Spoken { "seven,eight", "78" },
        Spoken { "double 1,,3", "113" }, Spoken { "double", "" }, Spoken { "", "" },
        // Only 0-9 are digits: other number signs part the digits around them and give none.
        Spoken { "①②③④", "" }, Spoken { "½²³¹", "" }, Spoken { "٤٥٦٧ and ४५", "" }, Spoken { "4²,1", "41" },
        Spoken { "double ⑤ 5", "55" }),
    [](const auto& info) { return std::to_string(info.index); });

class ReferenceCode : public ::testing::TestWithParam<Spoken> { };

TEST_P(ReferenceCode, SpellsTheCode)
{
    EXPECT_EQ(SpokenReference::code(QString::fromUtf8(GetParam().text)), QString::fromUtf8(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Phrases, ReferenceCode,
    ::testing::Values(Spoken { "alpha bravo three seven double two", "AB3722" }, Spoken { "kxbqrt", "KXBQRT" },
        Spoken { "ab12cd", "AB12CD" }, Spoken { "triple x", "XXX" }, Spoken { "double", "" },
        Spoken { "bee eight eff en ess ay", "B8FNSA" }, Spoken { "LFC YDJ", "LFCYDJ" },
        Spoken { "won to for ate", "1248" }, Spoken { "too fore", "24" }, Spoken { "oh zero", "O0" },
        Spoken { "double the x", "XX" }, Spoken { "dbl x", "X" }, Spoken { "Nissan", "NISSAN" },
        Spoken { "Honda", "" }, Spoken { "ing now", "" }, Spoken { "a", "A" }, Spoken { "7", "7" },
        Spoken { "Queue Why Zed", "QYZ" }),
    [](const auto& info) { return std::to_string(info.index); });

// Whether b is a with exactly one position changed.
bool differsInOnePlace(const QString& a, const QString& b)
{
    return a.size() == b.size() && SpokenReference::similarity(a, b) == a.size() - 1;
}

TEST(ReferenceCandidates, HeardCodeFirstThenOneCharacterConfusions)
{
    const QStringList candidates = SpokenReference::candidates(QStringLiteral("bee eight eff en ess ay"), 40);
    // B has 9 alternatives, 8, F, S and A three each, N one.
    ASSERT_EQ(candidates.size(), 23);
    EXPECT_EQ(candidates.first(), QStringLiteral("B8FNSA"));
    EXPECT_EQ(QSet<QString>(candidates.begin(), candidates.end()).size(), 23);
    for (const QString& candidate : candidates.mid(1))
        EXPECT_TRUE(differsInOnePlace(QStringLiteral("B8FNSA"), candidate)) << candidate.toStdString();
    for (const char* expected : { "38FNSA", "BAFNSA", "B85NSA", "B8FMSA", "B8FN5A", "B8FNS8" })
        EXPECT_TRUE(candidates.contains(QString::fromLatin1(expected))) << expected;
}

TEST(ReferenceCandidates, LimitsAndShortCodes)
{
    const QStringList cut = SpokenReference::candidates(QStringLiteral("GGGGGG"), 40);
    ASSERT_EQ(cut.size(), 40);
    EXPECT_EQ(cut.first(), QStringLiteral("GGGGGG"));
    EXPECT_EQ(QSet<QString>(cut.begin(), cut.end()).size(), 40);
    for (const QString& candidate : cut.mid(1))
        EXPECT_TRUE(differsInOnePlace(QStringLiteral("GGGGGG"), candidate));
    EXPECT_EQ(SpokenReference::candidates(QStringLiteral("GGGGGG"), 100).size(), 61);
    EXPECT_EQ(SpokenReference::candidates(QStringLiteral("GGGGGG"), 1), QStringList { QStringLiteral("GGGGGG") });
    EXPECT_EQ(SpokenReference::candidates(QStringLiteral("hotel seven hotel seven hotel seven"), 40),
        QStringList { QStringLiteral("H7H7H7") });
    EXPECT_EQ(SpokenReference::candidates(QStringLiteral("AB123"), 40), QStringList { QStringLiteral("AB123") });
    EXPECT_TRUE(SpokenReference::candidates(QStringLiteral("ing now"), 40).isEmpty());
}

TEST(ReferenceSimilarity, CountsEqualPositionsIgnoringCase)
{
    EXPECT_EQ(SpokenReference::similarity(QStringLiteral("ab12cd"), QStringLiteral("AB12CE")), 5);
    EXPECT_EQ(SpokenReference::similarity(QStringLiteral("ABC"), QStringLiteral("ABCD")), 0);
    EXPECT_EQ(SpokenReference::similarity(QString(), QString()), 0);
    EXPECT_EQ(SpokenReference::similarity(QStringLiteral("B8FNSA"), QStringLiteral("b8fnsa")), 6);
}

TEST(ReferenceShape, SearchableAndPlausible)
{
    for (const char* yes : { "AB12", "ABCD1234", "abcd" })
        EXPECT_TRUE(SpokenReference::searchable(QString::fromLatin1(yes))) << yes;
    for (const char* no : { "1234", "ABC", "ABCDEFGHI", "AB-12", "" })
        EXPECT_FALSE(SpokenReference::searchable(QString::fromLatin1(no))) << no;
    EXPECT_FALSE(SpokenReference::searchable(QStringLiteral("ÄB12")));
    for (const char* yes : { "B8FNSA", "123456", "abcdef" })
        EXPECT_TRUE(SpokenReference::isPlausible(QString::fromLatin1(yes))) << yes;
    for (const char* no : { "B8FNS", "B8FNSAA", "B8 NSA" })
        EXPECT_FALSE(SpokenReference::isPlausible(QString::fromLatin1(no))) << no;
    EXPECT_FALSE(SpokenReference::isPlausible(QStringLiteral("B8FNSÄ")));
}

} // namespace
} // namespace kestrove
