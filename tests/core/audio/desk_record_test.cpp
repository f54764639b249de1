#include "audio/desk_record.h"
#include "support/atomic_file.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace kestrove;
using namespace kestrove::test;

namespace {

QString recordPath(const QString& folder = dataRoot())
{
    return QDir(folder).filePath(QStringLiteral("desk.json"));
}

ActiveCustomer customer(const char* reference, QStringList stints)
{
    ActiveCustomer made;
    made.id = QUuid::createUuid();
    if (reference)
        made.reference = QString::fromLatin1(reference);
    made.startedAt = QDateTime(QDate(2025, 3, 1), QTime(4, 5, 6, 789), QTimeZone::utc());
    made.recordings = std::move(stints);
    made.elapsed = 12.5;
    return made;
}

// What the file holds, as the next start reads it.
QList<ActiveCustomer> onDisk(const QString& folder = dataRoot())
{
    return DeskRecord(recordPath(folder)).leftOver();
}

TEST(DeskRecord, HoldsTheCustomersAtTheDeskAndLeavingUntilEachIsForgotten)
{
    ActiveCustomer a = customer("b8fnsa", { "/r/session-1.m4a", "/r/session-3.m4a" });
    a.deal = HubSpotDeal(QStringLiteral("4242"), QStringLiteral("B8FNSA - Jo Citizen"), std::nullopt, std::nullopt,
        false, std::nullopt, std::nullopt, std::nullopt);
    ActiveCustomer b = customer(nullptr, { "/r/session-2.m4a" });
    b.isWalkUp = true;
    const ActiveCustomer c = customer("c", { "/r/session-0.m4a" });
    {
        DeskRecord record(recordPath());
        EXPECT_TRUE(record.leftOver().isEmpty());
        record.setAtDesk({ a, b });
        record.setLeaving(c);
        EXPECT_EQ(record.customers(), (QList<ActiveCustomer> { a, b, c }));
        EXPECT_EQ(onDisk(), (QList<ActiveCustomer> { a, b, c }));
        record.setLeaving(a);
        record.setAtDesk({ b });
        EXPECT_EQ(onDisk(), (QList<ActiveCustomer> { b, c, a }));
    }

    // The next start: all three are left over, and stay until forgotten, whatever the desk does.
    DeskRecord record(recordPath());
    EXPECT_EQ(record.leftOver(), (QList<ActiveCustomer> { b, c, a }));
    const ActiveCustomer d = customer("d", { "/r/session-4.m4a" });
    record.setAtDesk({ d });
    EXPECT_EQ(onDisk(), (QList<ActiveCustomer> { d, b, c, a }));
    record.forget(c.id);
    record.forget(a.id);
    record.forget(b.id);
    EXPECT_EQ(onDisk(), (QList<ActiveCustomer> { d }));
    record.setAtDesk({});
    EXPECT_EQ(onDisk(), QList<ActiveCustomer>());
    EXPECT_EQ(record.leftOver().size(), 3) << "what the file held at the start stays known";
}

TEST(DeskRecord, WhatIsKeptForACustomerStaysWithItThroughEveryChangeUntilItGoes)
{
    const ActiveCustomer a = customer("a", { "/r/session-1.m4a" });
    const ActiveCustomer b = customer("b", { "/r/session-2.m4a" });
    const QJsonObject visit { { "salesPromise", "Full tank" }, { "builtVehicle", "2018 Kia Rio" } };
    {
        DeskRecord record(recordPath());
        record.setAtDesk({ a, b });
        record.setVisit(a.id, visit);
        // Kept while still at the desk, as it leaves, and as the desk changes around it.
        EXPECT_EQ(DeskRecord(recordPath()).visit(a.id), visit);
        record.setLeaving(a);
        record.setAtDesk({ b });
        EXPECT_EQ(record.visit(a.id), visit);
        EXPECT_EQ(record.visit(b.id), std::nullopt);
        // Nobody the record holds: nothing to keep.
        const QUuid stranger = QUuid::createUuid();
        record.setVisit(stranger, visit);
        EXPECT_EQ(record.visit(stranger), std::nullopt);
    }

    // The next start reads it with the customer, and what it keeps of an earlier run goes with
    // the customer.
    DeskRecord record(recordPath());
    EXPECT_EQ(record.leftOver(), (QList<ActiveCustomer> { b, a }));
    EXPECT_EQ(record.visit(a.id), visit);
    record.forget(a.id);
    EXPECT_EQ(record.visit(a.id), std::nullopt);
    EXPECT_EQ(DeskRecord(recordPath()).visit(a.id), std::nullopt);

    // One taken away, and one whose customer left the desk without leaving (nothing recorded).
    record.forget(b.id);
    record.setAtDesk({ b });
    record.setVisit(b.id, visit);
    record.setVisit(b.id, {});
    EXPECT_EQ(DeskRecord(recordPath()).visit(b.id), std::nullopt);
    record.setVisit(b.id, visit);
    record.setAtDesk({});
    record.setAtDesk({ b });
    EXPECT_EQ(record.visit(b.id), std::nullopt);
    EXPECT_EQ(DeskRecord(recordPath()).visit(b.id), std::nullopt);
}

TEST(DeskRecord, AFileThatDoesNotReadWholeIsKeptAsideAndWhatReadsIsKept)
{
    const ActiveCustomer good = customer("a", { "/r/session-1.m4a" });
    struct Case {
        const char* name;
        QByteArray bytes;
        QList<ActiveCustomer> kept;
    };
    const QByteArray oneBad = QJsonDocument(QJsonArray { good.toJson(), QJsonObject { { "id", "not an id" } } }).toJson();
    // Cut inside the second customer's list of stints, whose names hold brackets and braces.
    const ActiveCustomer second = customer("b", { "/r/session-[2].m4a", "/r/session-{3}.m4a" });
    const QByteArray both = QJsonDocument(QJsonArray { good.toJson(), second.toJson() }).toJson();
    const QByteArray cut = both.left(both.indexOf("session-{3}") + 9);
    for (const Case& row : { Case { "not JSON", "[{\"id\": ", {} }, Case { "not a list", "{}", {} },
             Case { "one customer unreadable", oneBad, { good } },
             Case { "cut inside the second customer", cut, { good } } }) {
        SCOPED_TRACE(row.name);
        const QString folder = QDir(dataRoot()).filePath(QString::fromLatin1(row.name));
        ASSERT_TRUE(AtomicFile::write(recordPath(folder), row.bytes));

        DeskRecord record(recordPath(folder));
        EXPECT_EQ(record.leftOver(), row.kept);
        const QStringList aside = QDir(folder).entryList({ QStringLiteral("desk.json.unreadable-*") });
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(readFile(QDir(folder).filePath(aside.first())), row.bytes);
        // What did read is on disk again at once.
        EXPECT_EQ(onDisk(folder), row.kept);
    }
}

TEST(DeskRecord, AWriteThatFailsIsSaidUntilAChangeIsWrittenWhole)
{
    bool refusing = false;
    int told = 0;
    DeskRecord record(recordPath(), [&](const QString& path, const QByteArray& bytes) {
        return !refusing && AtomicFile::write(path, bytes);
    });
    record.setOnSavedChanged([&] { ++told; });
    const ActiveCustomer a = customer("a", { "/r/session-1.m4a" });
    const ActiveCustomer b = customer("b", { "/r/session-2.m4a" });
    record.setAtDesk({ a });
    EXPECT_TRUE(record.isSaved());

    refusing = true;
    testing::internal::CaptureStderr();
    record.setAtDesk({ a, b });
    record.setLeaving(a);
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(record.isSaved());
    EXPECT_EQ(told, 1);
    EXPECT_EQ(onDisk(), (QList<ActiveCustomer> { a }));

    // The next change writes everything the record holds.
    refusing = false;
    record.setAtDesk({ b });
    EXPECT_TRUE(record.isSaved());
    EXPECT_EQ(told, 2);
    EXPECT_EQ(onDisk(), (QList<ActiveCustomer> { b, a }));
}

} // namespace
