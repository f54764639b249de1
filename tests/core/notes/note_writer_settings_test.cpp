#include "notes/summary_generator.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace kestrove;

namespace {

// What diagnose writes to standard error with KESTROVE_VERBOSE set to value (nullptr: unset).
std::string logged(const char* value, const QString& message)
{
    const char* before = std::getenv("KESTROVE_VERBOSE");
    const std::optional<std::string> saved = before ? std::optional<std::string>(before) : std::nullopt;
    if (value)
        setenv("KESTROVE_VERBOSE", value, 1);
    else
        unsetenv("KESTROVE_VERBOSE");
    testing::internal::CaptureStderr();
    SummaryGenerator::diagnose(message);
    std::string text = testing::internal::GetCapturedStderr();
    if (saved)
        setenv("KESTROVE_VERBOSE", saved->c_str(), 1);
    else
        unsetenv("KESTROVE_VERBOSE");
    return text;
}

} // namespace

TEST(DiagnosticLog, WritesOneLineOnlyWhenVerboseIsExactlyOne)
{
    const QString message = QStringLiteral("tidied 3 file(s), freed 412 MB — done");
    EXPECT_EQ(logged("1", message), "[summary] tidied 3 file(s), freed 412 MB — done\n");
    for (const char* off : { static_cast<const char*>(nullptr), "", "true", "01", "1 ", "0" })
        EXPECT_EQ(logged(off, message), "") << (off ? off : "unset");
}

TEST(NoteWriterSettings, SettledBriefOpensWithTheFixedHeading)
{
    EXPECT_EQ(SummaryGenerator::Settled {}.brief(), "");
    const SummaryGenerator::Settled settled { { "$500 tint", "$1,200 warranty" } };
    EXPECT_EQ(settled.brief(),
        "Already agreed and written down by the rep. These are settled facts.             Do not restate them as "
        "budget_signals or finance, do not attach them             to a promise, a product or a car, and never "
        "contradict them:\n- $500 tint\n- $1,200 warranty\n");
}

TEST(NoteWriterSettings, ConstructorKeepsEveryFieldAndChecksFourteenClaims)
{
    const SummaryGenerator writer(nullptr, 20000, { "Paint", "Tint" }, QStringLiteral("Ana"), QStringLiteral("Lee"));
    EXPECT_EQ(writer.maximumChecks, 14);
    EXPECT_EQ(writer.chunkCharacters, 20000);
    EXPECT_EQ(writer.vasProducts, QStringList({ "Paint", "Tint" }));
    EXPECT_EQ(writer.customer, "Ana");
    EXPECT_EQ(writer.rep, "Lee");
    EXPECT_EQ(SummaryGenerator::minimumWordsForWriteUp, 60);
}
