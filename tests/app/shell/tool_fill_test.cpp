/*
 * Checks how text becomes a JavaScript string literal and how an appointment ID becomes a fill
 * script. Each literal is compared with its exact spelling and then evaluated in a QJSEngine, so
 * the escaping and the value read back are both covered.
 */
#include "tool_fill.h"

#include <QJSEngine>

#include <gtest/gtest.h>

namespace kestrove {
namespace {

// What a page's script engine makes of the literal.
QString readBack(const QString& literal)
{
    QJSEngine engine;
    const QJSValue value = engine.evaluate(literal);
    EXPECT_FALSE(value.isError()) << value.toString().toStdString();
    return value.toString();
}

TEST(ToolFill, TheLiteralStaysOneStringWhateverItHolds)
{
    struct Case {
        QString text;
        QString literal;
    };
    const Case cases[] = {
        { "12345", R"("12345")" },
        { R"(a"b'c)", R"("a\"b'c")" },
        { R"(back\slash)", R"("back\\slash")" },
        { "two\nlines\r\t", R"("two\nlines\r\t")" },
        { "</script><!--", R"("\u003c/script>\u003c!--")" },
        { QString::fromUtf16(u"a\u2028b\u2029c"), R"("a\u2028b\u2029c")" },
        { QString(QChar(0)) + QChar(0x1f), R"("\u0000\u001f")" },
    };
    for (const Case& each : cases) {
        const QString got = ToolFill::literal(each.text);
        EXPECT_EQ(got, each.literal);
        EXPECT_EQ(readBack(got), each.text) << got.toStdString();
    }
}

TEST(ToolFill, OnlyAPlainIdMakesAScript)
{
    const std::optional<QString> script = ToolFill::script("AP-1234567890");
    ASSERT_TRUE(script);
    EXPECT_TRUE(script->contains(R"(var id = "AP-1234567890";)"));
    // The last entry is full-width digits, which Unicode counts as digits but an id may not hold.
    const QString invalid[] = {
        "", "12'34", R"(12"34)", R"(12\34)", "12\n34", "</script>", QString::fromUtf16(u"12\u202834"), "12 34",
        QString(41, QLatin1Char('7')), QString::fromUtf16(u"１２３"),
    };
    for (const QString& id : invalid)
        EXPECT_EQ(ToolFill::script(id), std::nullopt) << id.toStdString();
    // 40 characters pass and the 41 in the list above fail, which pins the length limit from both
    // sides.
    EXPECT_TRUE(ToolFill::script(QString(40, QLatin1Char('7'))));
}

} // namespace
} // namespace kestrove
