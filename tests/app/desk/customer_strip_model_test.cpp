/*
 * Tests a list model that mirrors the customers on a controller's bench. Both tests take the bench
 * from a session the fixture makes, give that session to the model, then change only the bench and
 * read the model back through its roles, count text and canAdd. The model is declared after the
 * fixture, so it is destroyed before the fixture that made its session.
 */
#include "controller_fixture.h"
#include "customer_strip.h"

#include "audio/customer_bench.h"

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace kestrove {
namespace {

// Reads through data() and a role, as a view does, so one comparison covers the number and order
// of the rows as well as their text.
QStringList titles(const CustomerStripModel& model)
{
    QStringList list;
    for (int row = 0; row < model.rowCount(); ++row)
        list << model.data(model.index(row), CustomerStripModel::TitleRole).toString();
    return list;
}

QList<bool> currents(const CustomerStripModel& model)
{
    QList<bool> list;
    for (int row = 0; row < model.rowCount(); ++row)
        list << model.data(model.index(row), CustomerStripModel::IsCurrentRole).toBool();
    return list;
}

// The rows follow the bench: each stays with its customer while others come, switch and go.
TEST(CustomerStripModel, RowsFollowTheBench)
{
    test::ControllerFixture fixture;
    SessionViewModel& session = fixture.make();
    CustomerBench& bench = *session.desk()->bench();

    CustomerStripModel model;
    // The tester is attached before the session is set, so it sees the first rows arrive. In
    // Warning mode a broken model rule is logged and does not fail the test by itself.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    model.setSession(&session);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.countText(), QStringLiteral("0 of 5"));

    const ActiveCustomer first = bench.start(QStringLiteral("abc123"), false);
    const ActiveCustomer second = bench.start(std::nullopt, true);
    EXPECT_EQ(titles(model), (QStringList { QStringLiteral("ABC123"), QStringLiteral("Walk-up") }));
    EXPECT_EQ(currents(model), (QList<bool> { false, true }));
    EXPECT_EQ(model.data(model.index(0), CustomerStripModel::IdRole).value<QUuid>(), first.id);
    // Only the nine characters of "paused · " are compared, as the talk time after them is not
    // fixed here.
    EXPECT_EQ(
        model.data(model.index(0), CustomerStripModel::StatusRole).toString().left(9), QStringLiteral("paused · "));
    EXPECT_EQ(model.data(model.index(1), CustomerStripModel::StatusRole).toString(), QStringLiteral("recording"));

    // A model reset would make a persistent index invalid, so finding it still at row 0 after the
    // switch rules one out.
    const QPersistentModelIndex firstRow = model.index(0);
    bench.switchTo(first.id);
    EXPECT_EQ(currents(model), (QList<bool> { true, false }));
    EXPECT_EQ(firstRow.row(), 0);

    // The current customer leaves: no chip is current, and the other keeps its row.
    const QPersistentModelIndex secondRow = model.index(1);
    bench.finish(first.id);
    EXPECT_EQ(titles(model), (QStringList { QStringLiteral("Walk-up") }));
    EXPECT_EQ(currents(model), (QList<bool> { false }));
    EXPECT_FALSE(firstRow.isValid());
    EXPECT_EQ(secondRow.row(), 0);
    EXPECT_EQ(model.countText(), QStringLiteral("1 of 5"));

    bench.finish(second.id);
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(CustomerStripModel, AddControlGoesAtFiveAndComesBack)
{
    test::ControllerFixture fixture;
    SessionViewModel& session = fixture.make();
    CustomerBench& bench = *session.desk()->bench();
    CustomerStripModel model;
    model.setSession(&session);
    QSignalSpy changes(&model, &CustomerStripModel::customersChanged);

    QList<QUuid> ids;
    for (int i = 0; i < 5; ++i)
        ids << bench.start(QStringLiteral("REF%1").arg(i), false).id;
    EXPECT_FALSE(model.canAdd());
    EXPECT_EQ(model.countText(), QStringLiteral("5 of 5"));
    // The bench takes more than the strip offers; the count is the real one.
    ids << bench.start(std::nullopt, true).id;
    EXPECT_EQ(model.countText(), QStringLiteral("6 of 5"));
    EXPECT_FALSE(model.canAdd());

    // Takes away the sixth customer and then the first: 6 - 2 = 4, which is below the limit again.
    bench.finish(ids.takeLast());
    bench.finish(ids.takeFirst());
    EXPECT_TRUE(model.canAdd());
    EXPECT_EQ(model.countText(), QStringLiteral("4 of 5"));
    // Six starts and two finishes are eight changes to the bench. The bound is a minimum, so a
    // change may signal more than once.
    EXPECT_GE(changes.count(), 8);
}

} // namespace
} // namespace kestrove
