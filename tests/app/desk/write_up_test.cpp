/*
 * Checks how a narrative text becomes typed rows: WriteUp::rows splits the text into lines and
 * gives each one a kind and a trimmed text, while a missing or empty narrative becomes a single
 * row that says so. The first three tests compare whole row lists, so kind, text and order count
 * together. The last goes through WriteUpModel, which hands the same rows to QML as maps with the
 * kind as a string.
 */
#include "write_up.h"

#include "test_support.h"

#include <QVariantMap>

#include <gtest/gtest.h>

namespace kestrove {
namespace {

using Kind = WriteUp::Row::Kind;

std::vector<WriteUp::Row> one(Kind kind, const QString& text)
{
    return { { kind, text } };
}

TEST(WriteUp, ClassifiesEachLine)
{
    const struct {
        QString line;
        std::vector<WriteUp::Row> rows;
    } cases[] = {
        { "Where it stands", one(Kind::heading, "Where it stands") },
        { "Sold", one(Kind::heading, "Sold") },
        // Seven words without a full stop are a sentence; six are a heading.
        { "Mia wants the white one by Friday", one(Kind::paragraph, "Mia wants the white one by Friday") },
        { "Mia wants the white one Friday", one(Kind::heading, "Mia wants the white one Friday") },
        { "Deposit paid.", one(Kind::paragraph, "Deposit paid.") },
        { "What did they ask?", one(Kind::heading, "What did they ask?") },
        { "Next steps:", one(Kind::heading, "Next steps:") },
        // Runs of spaces separate once; tabs never separate.
        { "one  two   three four five six", one(Kind::heading, "one  two   three four five six") },
        { "one\ttwo\tthree\tfour\tfive\tsix\tseven", one(Kind::heading, "one\ttwo\tthree\tfour\tfive\tsix\tseven") },
        { "-", one(Kind::bullet, "") },
        { "-- spare key", one(Kind::bullet, "- spare key") },
        { "-  Tint before pickup  ", one(Kind::bullet, "Tint before pickup") },
        { "   - leading spaces", one(Kind::bullet, "leading spaces") },
        { "\t\u00A0Where it stands\u2003", one(Kind::heading, "Where it stands") },
        { "    ", one(Kind::gap, "") },
        // A carriage return is not white space here: it stays, so the line does not end in ".".
        { "Deposit paid.\r", one(Kind::heading, "Deposit paid.\r") },
        { "\r", one(Kind::heading, "\r") },
    };
    // The loop runs many lines through one check, so a failure prints the line it came from.
    for (const auto& c : cases)
        EXPECT_EQ(WriteUp::rows(c.line), c.rows) << c.line.toStdString();
}

TEST(WriteUp, SplitsAtLineFeedsOnly)
{
    // Five line feeds make six lines: the two blank ones keep a gap each instead of merging, and
    // the feed at the very end leaves an empty last line, which is the sixth row.
    const std::vector<WriteUp::Row> expected {
        { Kind::heading, "Where it stands" },
        { Kind::gap, "" },
        { Kind::gap, "" },
        { Kind::bullet, "Tint" },
        { Kind::paragraph, "They will call back on Monday morning after payday." },
        { Kind::gap, "" },
    };
    EXPECT_EQ(WriteUp::rows(QStringLiteral("Where it stands\n\n\n- Tint\n"
                                           "They will call back on Monday morning after payday.\n")),
        expected);
    // Other line breaks stay inside their line.
    EXPECT_EQ(WriteUp::rows(QStringLiteral("A\u2028B\u000BC")).size(), 1u);
}

TEST(WriteUp, NoNarrativeSaysSoButSpacesAreNotEmpty)
{
    const auto none = one(Kind::none, "No notes were produced for this session.");
    EXPECT_EQ(WriteUp::rows(std::nullopt), none);
    // An optional holding an empty string counts as no narrative, just like an empty optional.
    EXPECT_EQ(WriteUp::rows(QString()), none);
    EXPECT_EQ(WriteUp::rows(QStringLiteral("   ")), one(Kind::gap, ""));
}

TEST(WriteUp, ModelGivesKindAndTextToQml)
{
    WriteUpModel model;
    // A model that was never given a narrative already has the "none" row.
    ASSERT_EQ(model.rows().size(), 1);
    EXPECT_EQ(model.rows().first().toMap().value("kind").toString(), "none");
    model.setNarrative(QStringLiteral("Sold\n- Tint"));
    const QVariantList rows = model.rows();
    // Asserted rather than expected, because reading rows[1] from a shorter list would be out of
    // range.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].toMap().value("kind").toString(), "heading");
    EXPECT_EQ(rows[1].toMap().value("kind").toString(), "bullet");
    EXPECT_EQ(rows[1].toMap().value("text").toString(), "Tint");
}

} // namespace
} // namespace kestrove
