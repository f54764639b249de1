/*
 * Checks the commission screen: how a statement and a plan become the ring, statistics, next-step
 * offer, product bars, deal rows and a deal's working, when the model reads the month, and what a
 * screen reader hears. The figure tests build small statements with the helpers pool, byProduct
 * and earning and compare finished texts, in which dollars are cut, not rounded. The model tests
 * use a connected session and count its reads; each count also clears the record, so the order of
 * the steps matters.
 */
#include "pay_view.h"

#include "accessible_tree.h"
#include "controller_fixture.h"
#include "crm_reads.h"
#include "dashboard_fixtures.h"
#include "screen_window.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <limits>

namespace kestrove {
namespace {

using PayView::Statistic;

// A plan with only a ladder: 10% from $0, 12.5% from $20,000, 15% from $40,000.
CommissionPlan ladder(std::vector<CommissionPlan::Step> steps)
{
    // The other parts of the plan are zero or empty, so nothing but the steps can affect a result.
    // A step is a lowest margin and the share paid from there.
    return CommissionPlan(0, 0, 0, {}, {}, 0, true, 0, std::move(steps));
}

const CommissionPlan plan = ladder({ { 0, 0.1 }, { 20000, 0.125 }, { 40000, 0.15 } });

// Sets only the three margins that make up the pool; a test that needs cars, a share or an
// incentive adds them itself.
CommissionStatement pool(double carMargin, double vasMargin = 0, double financeMargin = 0)
{
    CommissionStatement pay;
    pay.carMargin = carMargin;
    pay.vasMargin = vasMargin;
    pay.financeMargin = financeMargin;
    return pay;
}

TEST(PayView, Progress)
{
    // Progress is the distance covered between the rung below the pool and the next one. A pool of
    // 6,000 + 3,000 + 1,000 is half of the way from 0 to 20,000. At exactly 20,000 that rung
    // becomes the base and the count restarts. With no rung above, as at 45,000 or on an empty
    // ladder, it is 1.
    const struct {
        const char* name;
        CommissionPlan plan;
        CommissionStatement pay;
        double progress;
    } cases[] = {
        { "half way from the first rung to the second, the pool made of all three margins", plan,
            pool(6000, 3000, 1000), 0.5 },
        { "below the lowest rung the base is 0", ladder({ { 10000, 0.1 }, { 20000, 0.15 } }), pool(2500), 0.25 },
        { "nothing yet", ladder({ { 10000, 0.1 } }), pool(0), 0.0 },
        { "exactly on a rung starts again from 0", plan, pool(20000), 0.0 },
        { "on the top rung", plan, pool(45000), 1.0 },
        { "an empty ladder", ladder({}), pool(5000), 1.0 },
        { "a negative pool never goes below 0", ladder({ { 10000, 0.1 } }), pool(-1234), 0.0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(PayView::progress(c.pay, c.plan), c.progress);
    }
}

TEST(PayView, RingTextIsCutTowardZero)
{
    EXPECT_EQ(PayView::ringText(0), QStringLiteral("0%"));
    EXPECT_EQ(PayView::ringText(0.429), QStringLiteral("42%"));
    // Cutting 0.57 × 100 straight to a whole number would give 56, so the binary error has to be
    // absorbed before the cut, while 42.9 above must still become 42.
    EXPECT_EQ(PayView::ringText(0.57), QStringLiteral("57%")); // 56.99999… in binary
    EXPECT_EQ(PayView::ringText(1), QStringLiteral("100%"));
}

TEST(PayView, Statistics)
{
    // The pool is 2,000 + 500 and the pay per car 312.5 / 1, shown as $312.
    CommissionStatement one = pool(2000, 500);
    one.cars = 1;
    one.share = 0.125;
    one.incentive = 312.5;
    // 9,000 + 999.9 is cut to $9,999 where rounding would show $10,000.
    CommissionStatement three = pool(9000, 999.9);
    three.cars = 3;
    three.share = 0.1;
    three.incentive = 999.99; // $333.33 a car
    // The cut goes toward zero, so -1,234.5 becomes -1,234. It has no cars, and the pay per car is
    // then a dash because there is nothing to divide by.
    CommissionStatement negative = pool(-1234.5);
    const struct {
        const char* name;
        CommissionStatement pay;
        std::array<QString, 4> values;
    } cases[] = {
        { "the empty statement", CommissionStatement(), { "0", "$0", "0%", "—" } },
        { "one car: its pay is the month's", one, { "1", "$2,500", "12.5%", "$312" } },
        { "a pay per car of 333.33", three, { "3", "$9,999", "10%", "$333" } },
        { "a negative pool keeps its sign after the dollar", negative, { "0", "$-1,234", "0%", "—" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::array<Statistic, 4> statistics = PayView::statistics(c.pay);
        // The values are compared by position, and the labels below use the same positions;
        // changing the order of the statistics breaks both.
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_EQ(statistics[i].value, c.values[i]) << i;
    }
    const std::array<Statistic, 4> labels = PayView::statistics(CommissionStatement());
    EXPECT_EQ(labels[0].label, QStringLiteral("cars"));
    EXPECT_EQ(labels[1].label, QStringLiteral("margin pool"));
    EXPECT_EQ(labels[2].label, QStringLiteral("share"));
    EXPECT_EQ(labels[3].label, QStringLiteral("a car"));
}

TEST(PayView, ChaseOnlyBelowTheTopRung)
{
    // A fresh statement has no next step, which is how the top rung looks, and so there is nothing
    // to chase.
    CommissionStatement pay = pool(15000);
    EXPECT_FALSE(PayView::chase(pay));
    // In order: the margin still needed, what reaching the step is worth, and the step's share.
    // The first two are cut to $5,000 and $1,234.
    pay.toNextStep = CommissionStatement::ToNextStep { 5000.75, 1234.99, 0.15 };
    const std::optional<PayView::Chase> chase = PayView::chase(pay);
    ASSERT_TRUE(chase);
    EXPECT_EQ(chase->worth, QStringLiteral("+$1,234 waiting"));
    EXPECT_EQ(chase->sentence,
        QStringLiteral("$5,000 more margin takes you to 15% — paid on everything you have already sold."));
}

TEST(PayView, MonthNameInCapitals)
{
    EXPECT_EQ(PayView::monthName(QDate(2026, 3, 14)), QStringLiteral("MARCH"));
}

// Labels count from 1 and the amounts keep the order given, so row 6 in a result is "Product 7".
CommissionStatement byProduct(std::vector<double> amounts, double share)
{
    CommissionStatement pay;
    pay.share = share;
    for (std::size_t i = 0; i < amounts.size(); ++i)
        pay.byProduct.push_back({ QStringLiteral("Product %1").arg(i + 1), QString(), amounts[i] });
    return pay;
}

TEST(PayView, EarnersAreTheFirstSevenScaledToTheFirst)
{
    // Nine products go in, largest first, and the last two are dropped. Each bar is measured
    // against the first row, 2,000 / 4,000 = 0.5, and the pay is the margin times the share, 4,000
    // × 0.1 = $400.
    const std::vector<PayView::Earner> rows
        = PayView::earners(byProduct({ 4000, 2000, 1000, 900, 800, 700, 600, 500, 400 }, 0.1));
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_TRUE(rows[0].first);
    EXPECT_FALSE(rows[1].first);
    EXPECT_EQ(rows[6].label, QStringLiteral("Product 7"));
    EXPECT_DOUBLE_EQ(rows[0].fraction, 1.0);
    EXPECT_DOUBLE_EQ(rows[1].fraction, 0.5);
    EXPECT_EQ(rows[0].pay, QStringLiteral("$400"));
    EXPECT_EQ(rows[0].margin, QStringLiteral("$4,000 margin"));
}

TEST(PayView, BarsThatCannotBeScaledTakeTheirLeastWidth)
{
    // A plain division would give NaN for 0 / 0 and infinity for 5 / 0, neither of which can serve
    // as a width; both must come out as 0.
    EXPECT_DOUBLE_EQ(PayView::barFraction(0, 0), 0.0);
    EXPECT_DOUBLE_EQ(PayView::barFraction(5, 0), 0.0);
    // NaN compares false with everything, so a check for negative amounts alone would let it
    // through.
    EXPECT_DOUBLE_EQ(PayView::barFraction(std::numeric_limits<double>::quiet_NaN(), 10), 0.0);
    EXPECT_DOUBLE_EQ(PayView::barFraction(-5, 10), 0.0);
    EXPECT_DOUBLE_EQ(PayView::barFraction(3, 12), 0.25);
}

TEST(PayView, Medals)
{
    // Places count from 0, so the three medals are places 0 to 2 and the fourth place gets no
    // colour.
    EXPECT_EQ(PayView::medal(0), QColor::fromRgbF(0.85f, 0.65f, 0.13f));
    EXPECT_EQ(PayView::medal(1), QColor::fromRgbF(0.66f, 0.68f, 0.72f));
    EXPECT_EQ(PayView::medal(2), QColor::fromRgbF(0.72f, 0.47f, 0.24f));
    EXPECT_FALSE(PayView::medal(3));
}

// The deal's margin is 1,500 + 499.99 + finance, 1,999.99 by default; the cents are there to show
// cutting apart from rounding.
CommissionStatement::Earning earning(QStringList sold, double finance = 0)
{
    CommissionStatement::Earning deal;
    deal.id = QStringLiteral("3101");
    deal.customer = QStringLiteral("Mia Chen");
    deal.reference = QStringLiteral("AB1234");
    deal.carMargin = 1500;
    deal.vas = 499.99;
    deal.finance = finance;
    deal.sold = std::move(sold);
    return deal;
}

TEST(PayView, DealRow)
{
    // At most three products become tags and "more" counts the others, 5 - 3 = 2, or stays empty.
    // Finance above zero marks the deal as financed. Bold covers the first three places, so
    // position 2 is bold and position 3 is not.
    const struct {
        const char* name;
        int position;
        CommissionStatement::Earning deal;
        QStringList tags;
        QString more;
        bool financed;
        bool bold;
    } cases[] = {
        { "five products: three tags and the count of the rest", 0,
            earning({ "Warranty", "Tint", "Exterior", "Interior", "Service plan" }), { "Warranty", "Tint", "Exterior" },
            "+2", false, true },
        { "exactly three: no count", 2, earning({ "Warranty", "Tint", "Exterior" }), { "Warranty", "Tint", "Exterior" },
            "", false, true },
        { "in-house finance, fourth place", 3, earning({}, 350), {}, "", true, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PayView::DealRow row = PayView::dealRow(c.position, c.deal, 0.5);
        // The position counts from 0, the place shown from 1.
        EXPECT_EQ(row.place, QString::number(c.position + 1));
        EXPECT_EQ(row.tags, c.tags);
        EXPECT_EQ(row.more, c.more);
        EXPECT_EQ(row.financed, c.financed);
        EXPECT_EQ(row.bold, c.bold);
    }
    // A deal margin of 1,999.99 at half: $999, cut rather than rounded.
    EXPECT_EQ(PayView::dealRow(0, earning({}), 0.5).pay, QStringLiteral("$999"));
}

TEST(PayView, WorkingLinesAndTheirBars)
{
    CommissionStatement::Earning deal = earning({ "Tint" });
    // These lines add up to 3,300, not to the deal's 1,999.99, so the test can tell where the
    // total below comes from.
    deal.working = { { "The car", 1500 }, { "Tint", 300 }, { "Finance", 1500 } };
    const PayView::Working working = PayView::working(deal, 0.5, QStringLiteral("442211"));
    ASSERT_EQ(working.lines.size(), 3u);
    // Two lines share the largest amount: both are drawn as the largest.
    EXPECT_TRUE(working.lines[0].largest);
    // A bar is the line's amount over the largest one, here 300 / 1,500 = 0.2.
    EXPECT_FALSE(working.lines[1].largest);
    EXPECT_TRUE(working.lines[2].largest);
    EXPECT_DOUBLE_EQ(working.lines[1].fraction, 0.2);
    EXPECT_EQ(working.lines[0].amount, QStringLiteral("$1,500"));
    // The total is taken from the deal's own margins and not from its lines; the pay is half of
    // it, 999.995, cut to $999.
    EXPECT_EQ(working.margin, QStringLiteral("$1,999"));
    EXPECT_EQ(working.shareLabel, QStringLiteral("Your share, 50%"));
    EXPECT_EQ(working.pay, QStringLiteral("$999"));
    // With nothing missed the text is empty, not "+$0".
    EXPECT_TRUE(working.leftOnTheTable.isEmpty());
    EXPECT_TRUE(working.missed.empty());
    // The link is optional, so it is checked before it is used. Only its end is compared: the
    // portal passed in and the deal's id.
    ASSERT_TRUE(working.link);
    EXPECT_TRUE(working.link->toString().endsWith(QStringLiteral("/contacts/442211/record/0-3/3101")));

    // A working whose largest amount is 0: every bar at its least width.
    deal.working = { { "The car", 0 } };
    const PayView::Working empty = PayView::working(deal, 0.5, QStringLiteral("442211"));
    EXPECT_DOUBLE_EQ(empty.lines[0].fraction, 0.0);
}

TEST(PayView, LeftOnTheTableIsTheRepsShare)
{
    CommissionStatement::Earning deal = earning({});
    // The amounts missed are margin, and what is shown is the rep's part of it: 300 × 0.1 = $30
    // and 200 × 0.1 = $20, together $50.
    deal.missed = { { "Warranty", 300 }, { "Tint", 200 } };
    const PayView::Working working = PayView::working(deal, 0.1, QStringLiteral("442211"));
    EXPECT_EQ(working.leftOnTheTable, QStringLiteral("+$50"));
    ASSERT_EQ(working.missed.size(), 2u);
    EXPECT_EQ(working.missed[0].product, QStringLiteral("Warranty"));
    EXPECT_EQ(working.missed[0].amount, QStringLiteral("+$30"));
    EXPECT_EQ(working.missed[1].amount, QStringLiteral("+$20"));

    // Chips are not grouped; the figure above them is.
    deal.missed = { { "Warranty", 12500 }, { "Service plan", 500 } };
    const PayView::Working large = PayView::working(deal, 0.1, QStringLiteral("442211"));
    EXPECT_EQ(large.missed[0].amount, QStringLiteral("+$1250"));
    EXPECT_EQ(large.leftOnTheTable, QStringLiteral("+$1,300"));
}

// MARK: Loading

using test::ControllerFixture;

// The month's reads asked of the CRM once every request has been answered; then forgotten.
int monthReads(ControllerFixture& fixture)
{
    // Only "deals" entries count as reads of the month; the other reads are waited for and
    // forgotten with them. Some tests call this just to start again from zero.
    return int(test::askedOnceQuiet(fixture).count(QStringLiteral("deals")));
}

QTimer& reloadTimer(const PayModel& model)
{
    // Finds the timer by its object name, so the model has to keep the name "reload" for these
    // tests to reach it.
    QTimer* timer = model.findChild<QTimer*>(QStringLiteral("reload"));
    EXPECT_TRUE(timer);
    return *timer;
}

// Shown, the month is read once and the screen appears; hidden, nothing is read.
TEST(PayModel, ShowingReadsTheMonthOnceThenAppears)
{
    ControllerFixture fixture;
    SessionViewModel& session = test::connected(fixture, "11");
    // Clears what connecting the session read, so the counts that follow belong to the model.
    monthReads(fixture);
    PayModel model;
    // Set up before the session is given to the model, so that no change of "appeared" can slip by
    // uncounted.
    QSignalSpy appeared(&model, &PayModel::appearedChanged);
    model.setSession(&session);
    EXPECT_EQ(monthReads(fixture), 0);
    EXPECT_FALSE(reloadTimer(model).isActive());

    model.setShown(true);
    model.setShown(true);
    // Showing only starts the read. The screen has not appeared yet, because no answer can arrive
    // before the event loop runs.
    EXPECT_FALSE(model.appeared());
    ASSERT_TRUE(ControllerFixture::waitUntil([&] { return model.appeared(); }));
    // One read although setShown(true) was called twice: the second call is no change.
    EXPECT_EQ(monthReads(fixture), 1);
    EXPECT_EQ(appeared.size(), 1);
}

// Every two minutes while shown the month is read again, whatever was read last; hidden, the
// timer stops.
TEST(PayModel, ReloadsOnItsTimerOnlyWhileShown)
{
    // The counts below expect one read for each timeout, so they rely on ShownModel handing over a
    // model whose first read is finished and forgotten.
    test::ShownModel<PayModel> shown;
    QTimer& reload = reloadTimer(shown.model);
    EXPECT_TRUE(reload.isActive());
    EXPECT_EQ(reload.intervalAsDuration(), std::chrono::minutes(2));

    // Fires the timer's signal by hand, so the test doesn't have to wait two minutes.
    QMetaObject::invokeMethod(&reload, "timeout");
    EXPECT_EQ(monthReads(shown.fixture), 1);
    // The month was read a moment ago, and the timer still reads it again: how fresh it is doesn't
    // count here.
    QMetaObject::invokeMethod(&reload, "timeout");
    EXPECT_EQ(monthReads(shown.fixture), 1);

    shown.model.setShown(false);
    EXPECT_FALSE(reload.isActive());
    shown.model.setShown(true);
    EXPECT_TRUE(reload.isActive());
}

// Another rep's month is read while shown, and not while hidden.
TEST(PayModel, AnotherRepIsReadWhileShown)
{
    test::ShownModel<PayModel> shown;

    shown.session.settings()->setOwnerID("12");
    EXPECT_EQ(monthReads(shown.fixture), 1);

    shown.model.setShown(false);
    shown.session.settings()->setOwnerID("11");
    // Looked at before monthReads, which waits for the answers: a read begun while hidden would be
    // finished by then.
    EXPECT_FALSE(shown.session.pay()->payLoading());
    EXPECT_EQ(monthReads(shown.fixture), 0);
}

// MARK: What a screen reader hears

// The pay screen in a window, its month read and a deal's working open: every text it draws is
// read as static text, the month's pay too (drawn through a gradient), and a text left out is one
// its control already says.
TEST(PayView, AScreenReaderHearsEveryText)
{
    ControllerFixture fixture;
    SessionViewModel& session = test::connected(fixture, "11");
    test::ScreenWindow shown(QStringLiteral("Dashboards/PayView"), { { "session", QVariant::fromValue(&session) } }, { 700, 900 });
    QQuickItem* screen = shown.item();
    ASSERT_TRUE(screen) << shown.error();
    // The screen makes its own model from the session, so the test reaches it through the screen's
    // property.
    auto* model = screen->property("model").value<QObject*>();
    // Waits for the read to end as well as for the screen to appear, so that a late answer can't
    // replace the statement set on the next line.
    ASSERT_TRUE(ControllerFixture::waitUntil([&] { return model->property("appeared").toBool() && !session.pay()->payLoading(); }));
    session.pay()->setPay(test::twoDeals());
    // Opens a deal by its id, which adds the texts of its working to those being checked.
    screen->setProperty("opened", QStringLiteral("101"));

    const QStringList heard = test::accessibleNames(test::accessibleTree(&shown.window()), QAccessible::StaticText);
    // The expected pay and month are taken from the model, so the test doesn't depend on the month
    // it runs in; a failure prints everything that was heard.
    EXPECT_TRUE(heard.contains(model->property("incentive").toString())) << heard.join(" | ").toStdString();
    EXPECT_TRUE(heard.contains(model->property("month").toString()));
    EXPECT_TRUE(heard.contains(QStringLiteral("yours this month")));
    EXPECT_EQ(test::unheardTexts(&shown.window()).join(u'\n'), QString());
}

} // namespace
} // namespace kestrove
