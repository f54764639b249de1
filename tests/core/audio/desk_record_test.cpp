#include "audio/desk_record.h"
#include "support/atomic_file.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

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

// A writer that holds each write until the test lets it go, and keeps what it wrote, in order.
class HeldWriter {
public:
    // Holds writes made after this until open() (as they begin: none has landed).
    void close()
    {
        const std::lock_guard<std::mutex> held(lock_);
        open_ = false;
    }
    void open()
    {
        {
            const std::lock_guard<std::mutex> held(lock_);
            open_ = true;
        }
        changed_.notify_all();
    }
    // Until a write is held; false after a minute.
    bool waitHeld()
    {
        std::unique_lock<std::mutex> held(lock_);
        return changed_.wait_for(held, std::chrono::minutes(1), [this] { return holding_; });
    }
    // The promises of customer `a` in the writes made so far, in the order they landed.
    QStringList landed() const
    {
        const std::lock_guard<std::mutex> held(lock_);
        return landed_;
    }

    DeskRecord::Writer writer()
    {
        return [this](const QString& path, const QByteArray& bytes) {
            std::unique_lock<std::mutex> held(lock_);
            holding_ = !open_;
            changed_.notify_all();
            changed_.wait_for(held, std::chrono::minutes(1), [this] { return open_; });
            holding_ = false;
            const QJsonArray customers = QJsonDocument::fromJson(bytes).array();
            const QJsonObject visit = customers.isEmpty() ? QJsonObject() : customers[0].toObject()["visit"].toObject();
            landed_ << visit.value(QStringLiteral("salesPromise")).toString(QStringLiteral("-"));
            return AtomicFile::write(path, bytes);
        };
    }

private:
    mutable std::mutex lock_;
    std::condition_variable changed_;
    bool open_ = true;
    bool holding_ = false;
    QStringList landed_;
};

QJsonObject promised(const QString& promise)
{
    return QJsonObject { { "salesPromise", promise } };
}

// The promise the record on disk keeps for the customer; "-" when it keeps none.
QString promiseOnDisk(const QUuid& id)
{
    return DeskRecord(recordPath())
        .visit(id)
        .value_or(QJsonObject())
        .value(QStringLiteral("salesPromise"))
        .toString("-");
}

// What the rep types goes to the disk off the caller's thread: the caller goes on while a write is
// under way, a write overtaken before it began is never made, and writes land in the order they
// were made, also around those made at once.
TEST(DeskRecord, WritesMadeSoonLeaveTheCallerAtOnceAndLandInTheOrderTheyWereMade)
{
    const ActiveCustomer a = customer("a", { "/r/session-1.m4a" });
    HeldWriter disk;
    DeskRecord record(recordPath(), disk.writer());
    record.setAtDesk({ a });

    disk.close();
    record.setVisit(a.id, promised("F"), DeskRecord::Write::soon);
    ASSERT_TRUE(disk.waitHeld());
    // The write under way holds neither these changes nor the caller.
    record.setVisit(a.id, promised("Fu"), DeskRecord::Write::soon);
    record.setVisit(a.id, promised("Ful"), DeskRecord::Write::soon);
    EXPECT_EQ(record.visit(a.id), promised("Ful"));
    EXPECT_EQ(promiseOnDisk(a.id), "-");
    disk.open();
    record.flush();
    EXPECT_EQ(disk.landed(), (QStringList { "-", "F", "Ful" }));
    EXPECT_EQ(promiseOnDisk(a.id), "Ful");

    // One made at once while one made soon is under way lands after it, and the one waiting goes.
    disk.close();
    record.setVisit(a.id, promised("Full"), DeskRecord::Write::soon);
    ASSERT_TRUE(disk.waitHeld());
    record.setVisit(a.id, promised("Full "), DeskRecord::Write::soon);
    std::thread letGo([&disk] { disk.open(); });
    record.setVisit(a.id, promised("Full t"));
    letGo.join();
    EXPECT_EQ(promiseOnDisk(a.id), "Full t");
    record.flush();
    const QStringList landed = disk.landed();
    EXPECT_EQ(landed.mid(3).first(), "Full");
    EXPECT_EQ(landed.last(), "Full t");
    EXPECT_TRUE(std::is_sorted(landed.begin(), landed.end(), [](const QString& earlier, const QString& later) {
        return earlier.size() < later.size();
    })) << landed.join(u'|').toStdString();
    EXPECT_EQ(promiseOnDisk(a.id), "Full t");
}

// A write made soon is on the disk once the record has gone, and one that fails is told once the
// event loop turns, as a write made at once tells it.
TEST(DeskRecord, AWriteMadeSoonIsOnTheDiskWhenTheRecordGoesAndTellsWhetherItWasMade)
{
    const ActiveCustomer a = customer("a", { "/r/session-1.m4a" });
    std::atomic<bool> refusing = false;
    HeldWriter disk;
    {
        DeskRecord record(recordPath(), [&, write = disk.writer()](const QString& path, const QByteArray& bytes) {
            return !refusing && write(path, bytes);
        });
        int told = 0;
        record.setOnSavedChanged([&] { ++told; });
        record.setAtDesk({ a });

        refusing = true;
        testing::internal::CaptureStderr();
        record.setVisit(a.id, promised("Full"), DeskRecord::Write::soon);
        record.flush();
        QCoreApplication::processEvents();
        EXPECT_NE(testing::internal::GetCapturedStderr().find("could not be written"), std::string::npos);
        EXPECT_FALSE(record.isSaved());
        EXPECT_EQ(told, 1);

        refusing = false;
        record.setVisit(a.id, promised("Full tank"), DeskRecord::Write::soon);
        record.flush();
        QCoreApplication::processEvents();
        EXPECT_TRUE(record.isSaved());
        EXPECT_EQ(told, 2);

        // Made soon and held as the record goes.
        disk.close();
        record.setVisit(a.id, promised("Full tank,"), DeskRecord::Write::soon);
        ASSERT_TRUE(disk.waitHeld());
        record.setVisit(a.id, promised("Full tank, tint"), DeskRecord::Write::soon);
        disk.open();
    }
    EXPECT_EQ(promiseOnDisk(a.id), "Full tank, tint");
}

} // namespace
