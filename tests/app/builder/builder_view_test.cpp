#include "builder_model.h"
#include "deals.h"

#include "accessible_tree.h"
#include "controller_fixture.h"
#include "screen_window.h"

#include <QQuickItem>

#include <gtest/gtest.h>

namespace kestrove {
namespace {

// The builder in a window with a car priced, as a screen reader meets it: every text it draws is
// read as static text, the repayment per week too (drawn through a gradient), and a text left out
// is one its control already says.
TEST(BuilderView, AScreenReaderHearsEveryTextTheWeeklyFigureToo)
{
    test::ControllerFixture fixture;
    SessionViewModel& session = fixture.make();
    session.build()->setBuilderDeal(test::pricedDeal("1", "AB123 - Kim", 30000));
    test::ScreenWindow shown(QStringLiteral("Builder/BuilderView"), { { "session", QVariant::fromValue(&session) } },
        { 760, 1400 });
    ASSERT_TRUE(shown.item()) << shown.error();
    auto* model = shown.item()->property("builder").value<BuilderModel*>();
    ASSERT_TRUE(model);
    const QString weekly = model->total().value("weekly").toString();
    ASSERT_TRUE(weekly.startsWith(u'$')) << weekly.toStdString();

    const QStringList heard = test::accessibleNames(test::accessibleTree(&shown.window()), QAccessible::StaticText);
    EXPECT_TRUE(heard.contains(weekly)) << heard.join(" | ").toStdString();
    EXPECT_EQ(heard.count(weekly), 1);
    EXPECT_EQ(test::unheardTexts(&shown.window()).join(u'\n'), QString());
}

} // namespace
} // namespace kestrove
