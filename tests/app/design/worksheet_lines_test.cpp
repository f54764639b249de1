#include "worksheet_lines.h"

#include "accessible_tree.h"
#include "screen_window.h"

#include <QQuickItem>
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

// The rows in a window, as a screen reader meets them: each label, each amount field named by its
// label and in dollars, and the line as the note reads it where it has an amount. The "$" before a
// field is no text of its own, and nor is the empty line of an amount of 0.
TEST(WorksheetRows, AScreenReaderHearsEachLineOnce)
{
    WorksheetLines lines;
    lines.setLines({ { "Tint", 1500, false }, { "GAP cover", 0, false } });
    test::ScreenWindow shown(QStringLiteral("Design/WorksheetRows"), { { "lines", QVariant::fromValue(&lines) } },
        { 480, 200 });
    ASSERT_TRUE(shown.item()) << shown.error();

    const std::vector<test::AccessibleNode> tree = test::accessibleTree(&shown.window());
    EXPECT_EQ(test::accessibleNames(tree, QAccessible::StaticText), QStringList({ "Tint", "$1,500 tint", "GAP cover" }));
    EXPECT_EQ(test::accessibleNames(tree, QAccessible::EditableText), QStringList({ "Tint", "GAP cover" }));
    for (const test::AccessibleNode& node : tree) {
        if (node.role == QAccessible::EditableText) {
            EXPECT_EQ(node.description, "Dollars") << node.name.toStdString();
        }
    }
    EXPECT_EQ(test::unheardTexts(&shown.window()).join(u'\n'), QString());
}

} // namespace
} // namespace kestrove
