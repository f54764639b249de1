#include "worksheet_lines.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace kestrove {
namespace {

TEST(WorksheetLines, ReadableTextOnlyForLinesWithAnAmount)
{
    WorksheetLines lines;
    lines.setLines({ { "Tint", 1500, false }, { "GAP cover", 0, false }, { "Trade-in", -3200.4, true } });
    const auto readable = [&](int row) { return lines.data(lines.index(row), WorksheetLines::ReadableRole).toString(); };
    EXPECT_EQ(readable(0), "$1,500 tint");
    EXPECT_EQ(readable(1), QString());
    EXPECT_EQ(readable(2), "$3,200 trade-in");
}

TEST(WorksheetLines, EditingAnAmountChangesThatLineOnly)
{
    WorksheetLines lines;
    lines.setLines({ { "Tint", 0, false }, { "Deposit", 500, true } });
    QSignalSpy changed(&lines, &QAbstractItemModel::dataChanged);
    QSignalSpy edited(&lines, &WorksheetLines::amountEdited);

    EXPECT_TRUE(lines.setAmount(0, 990));
    EXPECT_EQ(lines.lines()[0], QuoteLine("Tint", 990, false));
    EXPECT_EQ(lines.lines()[1], QuoteLine("Deposit", 500, true));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(edited.count(), 1);
    EXPECT_EQ(lines.data(lines.index(0), WorksheetLines::ReadableRole).toString(), "$990 tint");

    EXPECT_TRUE(lines.setAmount(0, 990)); // the same amount again: no change to report
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(lines.setAmount(2, 1));
    EXPECT_FALSE(lines.setAmount(-1, 1));
}

} // namespace
} // namespace kestrove
