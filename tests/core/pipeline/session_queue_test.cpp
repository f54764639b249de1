/*
 * Checks a queue of visits that is held in memory and saved to queue.json, and the one-line status
 * made from it. An entry usually goes through add(), then claimNext(), which makes it working and
 * counts an attempt, then update() with how the attempt ended; what the rep asks in between is
 * kept as deferred and applied at that end. Tests often read the file directly, since one queue at
 * a time may hold the folder. Where a test deletes the file and later finds it still gone, the
 * calls between wrote nothing. The last tests cover fixed texts.
 */
#include "pipeline/queue_status.h"
#include "pipeline/session_queue.h"

#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <functional>

namespace kestrove {
namespace {

using State = QueuedSession::State;
using Outcome = QueuedSession::Outcome;
using Line = QueuedSession::WorksheetLine;

QDateTime at(qint64 unixSeconds)
{
    return QDateTime::fromSecsSinceEpoch(unixSeconds, QTimeZone::utc());
}

// Entries get a fresh id even when their names match. The time is the same for all, 2024-05-01
// 08:00 UTC, so a test about age has to change recordedAt or the present.
QueuedSession visit(const QString& name, State state = State::waiting, int attempts = 0)
{
    QueuedSession session;
    session.id = QUuid::createUuid();
    session.recordingURL = QUrl::fromLocalFile(QStringLiteral("/data/Recordings/%1.m4a").arg(name));
    session.recordedAt = at(1714550400);
    session.state = state;
    session.attempts = attempts;
    return session;
}

// Fills the optional fields, with values that are easily lost in writing: a space in the file
// name, milliseconds in the time, a negative amount, a fraction of a dollar. A field added to
// QueuedSession has to be set here too, or the round trip does not cover it.
QueuedSession everyField()
{
    QueuedSession session = visit(QStringLiteral("stint one"), State::needsConfirmation, 2);
    session.recordedAt = QDateTime::fromMSecsSinceEpoch(1714550400123, QTimeZone::utc());
    session.typedReference = QStringLiteral("B8FNSA");
    session.dealID = QStringLiteral("123456");
    session.salesAssociate = QStringLiteral("Sam Rep");
    session.ownerID = QStringLiteral("77");
    session.detail = QStringLiteral("Which deal is this?");
    session.salesPromise = QStringLiteral("Free tint / full tank");
    session.worksheet = std::vector<Line> { Line { QStringLiteral("Tint"), -350, true },
        Line { QStringLiteral("GAP cover"), 1200.5, false } };
    session.outcome = Outcome::deciding;
    session.builtVehicle = QStringLiteral("2021 Mazda CX-5");
    session.sourceRecordings = std::vector<QUrl> { QUrl::fromLocalFile(QStringLiteral("/data/Recordings/session-a.m4a")) };
    // Filled by position, so the order must follow that of Filing's members; two neighbours of the
    // same type can be swapped without a compile error. The three times are a second apart, so a
    // mix-up between them shows.
    session.filing = { QStringLiteral("123456"), true, QStringLiteral("file-1"), QStringLiteral("file-2"),
        QStringLiteral("note-3"), true, true, true, QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC),
        QDateTime(QDate(2026, 3, 4), QTime(5, 6, 8), Qt::UTC), QDateTime(QDate(2026, 3, 4), QTime(5, 6, 9), Qt::UTC),
        QStringLiteral("Could not reach HubSpot: no response"), QStringLiteral("HubSpot returned 504: Gateway timeout"),
        QStringLiteral("Could not reach HubSpot: The request timed out."), QJsonObject { { "sales_promise_", "true" } },
        QStringLiteral("Still deciding") };
    session.filedUnshown = true;
    session.deferred = { QStringLiteral("654321"), QueuedSession::Restart::fresh };
    return session;
}

class SessionQueueTest : public ::testing::Test {
protected:
    QString folder = test::dataRoot();
    QString file = QDir(folder).filePath(QStringLiteral("queue.json"));

    QJsonArray stored() const { return QJsonDocument::fromJson(test::readFile(file)).array(); }
    // The entries the file holds, read without opening a queue (which would need the folder's lock).
    std::vector<QueuedSession> storedEntries() const
    {
        std::vector<QueuedSession> entries;
        for (const QJsonValue& value : stored())
            entries.push_back(QueuedSession::fromJson(value.toObject()));
        return entries;
    }
    void writeFile(const QByteArray& bytes) const { writeFileAt(file, bytes); }
    // ASSERT_TRUE needs a function that returns void, and a failure leaves only this helper: the
    // calling test goes on, marked as failed. An existing file is replaced, and the bytes are
    // flushed when out is destroyed.
    static void writeFileAt(const QString& path, const QByteArray& bytes)
    {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    // The part of the name after the dash varies, so the copies kept by a bad start are found by
    // pattern.
    QStringList asideFiles() const
    {
        return QDir(folder).entryList({ QStringLiteral("queue.json.unreadable-*") }, QDir::Files);
    }
};

TEST_F(SessionQueueTest, AnEntryWrittenAndReadBackIsTheSameEntry)
{
    const QueuedSession full = everyField();
    const QueuedSession bare = visit(QStringLiteral("bare"));
    {
        // The inner scope ends this queue, and with it its hold on the folder, before the next one
        // opens.
        SessionQueue queue(folder);
        EXPECT_TRUE(queue.add(full));
        EXPECT_TRUE(queue.add(bare));
    }
    SessionQueue reread(folder);
    ASSERT_EQ(reread.all().size(), 2u);
    EXPECT_EQ(reread.all()[0], full);
    EXPECT_EQ(reread.all()[1], bare);

    // Compact, upper-case id, the recording as a percent-encoded file address, dates in 2001 seconds.
    const QByteArray bytes = test::readFile(file);
    EXPECT_FALSE(bytes.contains('\n'));
    const QJsonObject first = stored()[0].toObject();
    EXPECT_EQ(first[QStringLiteral("id")].toString(), full.id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(first[QStringLiteral("recordingURL")].toString(), QStringLiteral("file:///data/Recordings/stint%20one.m4a"));
    // The stored number counts seconds from the start of 2001 UTC, which is 978307200 in Unix
    // time: 1714550400.123 becomes 736243200.123.
    EXPECT_DOUBLE_EQ(first[QStringLiteral("recordedAt")].toDouble(), 1714550400.123 - 978307200);
    EXPECT_EQ(first[QStringLiteral("outcome")].toString(), QStringLiteral("deciding"));
}

TEST_F(SessionQueueTest, AnEntryWithNoOptionalFieldsHasOnlyTheRequiredKeys)
{
    SessionQueue queue(folder);
    queue.add(visit(QStringLiteral("a")));
    QStringList keys = stored()[0].toObject().keys();
    keys.sort();
    // Empty optionals are left out of the file, not written as null, though reading accepts null
    // as well.
    EXPECT_EQ(keys, (QStringList { "attempts", "id", "recordedAt", "recordingURL", "state" }));
}

TEST_F(SessionQueueTest, ReadingTakesNullsEscapedSlashesLowerCaseIdsAndUnknownKeys)
{
    // One entry covers several tolerances: outcome and dealID are null, worksheet is absent, later
    // is unknown, and sourceRecordings has the wrong type.
    writeFile(R"([{"id":"0f8fad5b-d9cb-469f-a165-70867728950e","recordingURL":"file:\/\/\/r\/v.m4a",)"
              R"("recordedAt":1.5,"state":"filed","attempts":1,"outcome":null,"dealID":null,"later":{"x":1},"sourceRecordings":5}])");
    SessionQueue queue(folder);
    ASSERT_EQ(queue.all().size(), 1u);
    const QueuedSession read = queue.all()[0];
    EXPECT_EQ(read.id, QUuid::fromString(QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E")));
    EXPECT_EQ(read.recordingURL.toLocalFile(), QStringLiteral("/r/v.m4a"));
    // 1.5 s after the start of 2001, worked out in whole milliseconds: 978307201 * 1000 + 500.
    EXPECT_EQ(read.recordedAt, QDateTime::fromMSecsSinceEpoch((978307200LL + 1) * 1000 + 500, QTimeZone::utc()));
    EXPECT_FALSE(read.outcome);
    EXPECT_FALSE(read.worksheet);
    EXPECT_FALSE(read.dealID);
    EXPECT_FALSE(read.sourceRecordings); // a later key that does not read costs the visit nothing
    EXPECT_TRUE(read.isFinished());
    EXPECT_TRUE(asideFiles().isEmpty());
}

TEST_F(SessionQueueTest, BadEntriesAreLeftOutButTheFileHoldingThemIsKeptAside)
{
    const QueuedSession good = visit(QStringLiteral("good"));
    QJsonArray array { good.toJson() };
    // Starts from a valid entry and spoils one key, so each rejection has a single cause.
    const auto broken = [&](const char* key, const QJsonValue& value) {
        QJsonObject entry = visit(QStringLiteral("bad")).toJson();
        entry.insert(QLatin1String(key), value);
        array.append(entry);
    };
    broken("state", QStringLiteral("paused"));
    broken("outcome", QStringLiteral("maybe"));
    broken("id", QStringLiteral("not-a-uuid"));
    broken("attempts", 1.5);
    // The worksheet line has a label but no amount, and that is enough to reject the whole entry.
    broken("worksheet", QJsonArray { QJsonObject { { "label", "Tint" } } });
    broken("recordingURL", QStringLiteral("https://example.com/v.m4a"));
    array.append(QStringLiteral("not an object"));
    const QueuedSession alsoGood = visit(QStringLiteral("also good"));
    array.append(alsoGood.toJson());
    const QByteArray original = QJsonDocument(array).toJson();
    writeFile(original);

    testing::internal::CaptureStderr();
    SessionQueue queue(folder);
    const std::string complaint = testing::internal::GetCapturedStderr();

    EXPECT_EQ(queue.all(), (std::vector<QueuedSession> { good, alsoGood }));
    const QStringList aside = asideFiles();
    ASSERT_EQ(aside.size(), 1);
    // toJson() indents by default while the queue writes compact JSON, so only an exact copy of
    // the old file can match.
    EXPECT_EQ(test::readFile(QDir(folder).filePath(aside[0])), original);
    EXPECT_NE(complaint.find(aside[0].toStdString()), std::string::npos) << complaint;
    // One line for the whole file, although seven entries were dropped.
    EXPECT_EQ(std::count(complaint.begin(), complaint.end(), '\n'), 1);

    // The next change rewrites the file from what was read; the kept copy stays as it was.
    queue.add(visit(QStringLiteral("new")));
    EXPECT_EQ(stored().size(), 3);
    EXPECT_EQ(test::readFile(QDir(folder).filePath(aside[0])), original);
}

TEST_F(SessionQueueTest, AFileThatIsNoListIsMovedAsideAndTheQueueStartsEmpty)
{
    // An object, a list broken off inside its first entry, and an empty file: none holds a single
    // whole entry. Nothing is written in their place, so queue.json stays absent until the next
    // change.
    for (const QByteArray& content : { QByteArray("{\"id\":1}"), QByteArray("[{\"id\":"), QByteArray() }) {
        SCOPED_TRACE(content.toStdString());
        for (const QString& old : asideFiles())
            QFile::remove(QDir(folder).filePath(old));
        writeFile(content);
        testing::internal::CaptureStderr();
        SessionQueue queue(folder);
        testing::internal::GetCapturedStderr();
        EXPECT_TRUE(queue.all().empty());
        EXPECT_FALSE(QFile::exists(file));
        const QStringList aside = asideFiles();
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(test::readFile(QDir(folder).filePath(aside[0])), content);
    }
}

// Kept files carry a time to the second in their names, so two bad starts this close together
// would ask for the same name. Both contents must survive.
TEST_F(SessionQueueTest, AKeptFileIsNeverOverwrittenBySecondBadStartInTheSameSecond)
{
    writeFile("not json");
    testing::internal::CaptureStderr();
    { SessionQueue first(folder); }
    writeFile("still not json");
    { SessionQueue second(folder); }
    testing::internal::GetCapturedStderr();
    QStringList contents;
    for (const QString& name : asideFiles())
        contents << QString::fromUtf8(test::readFile(QDir(folder).filePath(name)));
    contents.sort();
    EXPECT_EQ(contents, (QStringList { "not json", "still not json" }));
}

TEST_F(SessionQueueTest, AFailedSaveIsReportedAndTheNextGoodSaveWritesEverything)
{
    // A folder one level down can be deleted and blocked without touching the test's root. Nothing
    // here creates it before the queue does.
    const QString nested = QDir(folder).filePath(QStringLiteral("Kestrove"));
    SessionQueue queue(nested);
    const QueuedSession first = visit(QStringLiteral("first"));
    ASSERT_TRUE(queue.add(first));

    // A plain file where the folder was: no temporary file can be made, whoever runs the test.
    ASSERT_TRUE(QDir(nested).removeRecursively());
    {
        QFile blocker(nested);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    const QueuedSession second = visit(QStringLiteral("second"));
    testing::internal::CaptureStderr();
    // The change is made in memory before the save and is not undone when the save fails. Saved
    // then reads as false, and its failure text names the file.
    const SessionQueue::Saved failed = queue.add(second);
    const std::string complaint = testing::internal::GetCapturedStderr();
    ASSERT_FALSE(failed);
    EXPECT_TRUE(failed.failure->contains(QStringLiteral("queue.json")));
    EXPECT_FALSE(complaint.empty());
    EXPECT_EQ(queue.all().size(), 2u); // the change still stands

    ASSERT_TRUE(QFile::remove(nested));
    ASSERT_TRUE(QDir().mkpath(nested));
    // The new folder is empty, so onDisk() is not reading the file here: it answers with what the
    // last good save wrote, which is first without second.
    EXPECT_EQ(queue.onDisk(), std::vector<QueuedSession> { first }); // what the file still holds
    // A save writes the whole queue, so updating first also brings second to disk.
    EXPECT_TRUE(queue.update(first.id, State::failed, QStringLiteral("why")));
    EXPECT_EQ(queue.onDisk(), queue.all());
    std::vector<QueuedSession> written;
    for (const QJsonValue& value : QJsonDocument::fromJson(test::readFile(QDir(nested).filePath("queue.json"))).array())
        written.push_back(QueuedSession::fromJson(value.toObject()));
    EXPECT_EQ(written, queue.all());
}

TEST_F(SessionQueueTest, AnotherEntryWorkingBlocksEveryClaimAndWritesNothing)
{
    SessionQueue queue(folder);
    queue.add(visit(QStringLiteral("a")));
    queue.add(visit(QStringLiteral("b"), State::working, 1));
    // With 3 attempts behind it, this entry would be failed by claimNext(3) if nothing were
    // working. That it still waits at the end shows that the check for a working entry comes
    // first.
    queue.add(visit(QStringLiteral("c"), State::waiting, 3));
    ASSERT_TRUE(QFile::remove(file));
    EXPECT_FALSE(queue.claimNext(3));
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(queue.all()[2].state, State::waiting);
}

TEST_F(SessionQueueTest, EntriesOutOfAttemptsFailInTheCallThatClaimsTheNext)
{
    SessionQueue queue(folder);
    // This entry and the next have used 3 of 3 attempts. The one with a detail keeps it as the
    // reason for failing; the one without gets couldNotWriteUp.
    QueuedSession spent = visit(QStringLiteral("spent"), State::waiting, 3);
    spent.detail = QStringLiteral("Not connected to HubSpot");
    const QueuedSession spentQuietly = visit(QStringLiteral("quiet"), State::waiting, 3);
    const QueuedSession next = visit(QStringLiteral("next"), State::waiting, 1);
    const QueuedSession after = visit(QStringLiteral("after"));
    for (const QueuedSession& s : { spent, spentQuietly, next, after })
        queue.add(s);

    // Begins as a failure, so it can read as a success afterwards only if claimNext() has set it.
    SessionQueue::Saved saved { QStringLiteral("untouched") };
    const auto claimed = queue.claimNext(3, {}, &saved);
    EXPECT_TRUE(saved);
    ASSERT_TRUE(claimed);
    EXPECT_EQ(claimed->id, next.id);
    EXPECT_EQ(claimed->state, State::working);
    // The claim counts the new attempt at once, so 1 becomes 2 before any work is done.
    EXPECT_EQ(claimed->attempts, 2);

    const auto all = storedEntries(); // every change of the call is on disk
    EXPECT_EQ(all[0].state, State::failed);
    EXPECT_EQ(all[0].detail, QStringLiteral("Not connected to HubSpot"));
    EXPECT_EQ(all[1].state, State::failed);
    EXPECT_EQ(all[1].detail, SessionQueue::couldNotWriteUp);
    EXPECT_EQ(all[2], *claimed);
    EXPECT_EQ(all[3], after);
}

TEST_F(SessionQueueTest, ClaimsGoInQueueOrderAndARetriedEntryKeepsItsPlace)
{
    SessionQueue queue(folder);
    const QueuedSession first = visit(QStringLiteral("first"), State::failed, 3);
    const QueuedSession second = visit(QStringLiteral("second"));
    queue.add(first);
    queue.add(second);
    // retry() takes the attempts from 3 back to 0 and leaves the entry in its place, so it is
    // claimed before second. Without the reset, claimNext(3) would fail it straight away.
    queue.retry(first.id);
    EXPECT_EQ(queue.all()[0].attempts, 0);
    EXPECT_FALSE(queue.all()[0].detail);
    EXPECT_EQ(queue.claimNext(3)->id, first.id);
    queue.update(first.id, State::filed, std::nullopt);
    EXPECT_EQ(queue.claimNext(3)->id, second.id);
    queue.update(second.id, State::filed, std::nullopt);
    EXPECT_FALSE(queue.claimNext(3));
}

TEST_F(SessionQueueTest, PlacingAVisitOnADealGivesItAFreshStart)
{
    SessionQueue queue(folder);
    QueuedSession spent = visit(QStringLiteral("spent"), State::failed, 3);
    spent.detail = QStringLiteral("No deal in HubSpot matches B8FNSA.");
    spent.filing = { QStringLiteral("111"), true, QStringLiteral("file-1"), QStringLiteral("file-2"), QStringLiteral("note-3") };
    queue.add(spent);
    queue.setDeal(QStringLiteral("4242"), spent.id);
    const auto claimed = queue.claimNext(3);
    ASSERT_TRUE(claimed);
    EXPECT_EQ(claimed->dealID, QStringLiteral("4242"));
    // Setting the deal takes the 3 attempts back to 0, and the claim makes that 1. Otherwise
    // claimNext(3) would fail the entry instead of returning it.
    EXPECT_EQ(claimed->attempts, 1);
    // What was done on the other deal no longer counts; the uploaded files still serve.
    EXPECT_EQ(claimed->filing,
        (QueuedSession::Filing { std::nullopt, false, QStringLiteral("file-1"), QStringLiteral("file-2"), std::nullopt }));
}

TEST_F(SessionQueueTest, TheRepAnswersWhichDealOnceAndAFiledVisitStaysFiled)
{
    const QString picked = QStringLiteral("201");
    const QString late = QStringLiteral("101");
    struct Case {
        const char* name;
        std::function<void(SessionQueue&, const QUuid&)> between; // after the rep placed it
        std::optional<QString> dealID; // the deal it waits or was filed on after the late answer
        State state;
    };
    // The first answer, 201, stands while the visit waits, is being filed or is filed, so the late
    // 101 is dropped. The question opens again when the visit needs confirmation, or has failed
    // and been retried; then 101 replaces 201 and the visit waits.
    const std::vector<Case> cases {
        { "still waiting", [](SessionQueue&, const QUuid&) {}, picked, State::waiting },
        { "being filed", [](SessionQueue& q, const QUuid&) { q.claimNext(3); }, picked, State::filed },
        { "filed", [](SessionQueue& q, const QUuid& id) {
             q.claimNext(3);
             q.update(id, State::filed, std::nullopt);
         }, picked, State::filed },
        // The question is open again: a new answer counts.
        { "needing a deal again", [](SessionQueue& q, const QUuid& id) {
             q.claimNext(3);
             q.update(id, State::needsConfirmation, QStringLiteral("Deal 201 is no longer in HubSpot."));
         }, late, State::waiting },
        { "failed, then tried again", [](SessionQueue& q, const QUuid& id) {
             q.claimNext(3);
             q.update(id, State::failed, QStringLiteral("x"));
             q.retry(id);
         }, late, State::waiting },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, the queue would load the entry left by the case before, and index 0 would
        // be the wrong visit.
        QFile::remove(file);
        SessionQueue queue(folder);
        const QueuedSession needing = visit(QStringLiteral("n"), State::needsConfirmation, 1);
        queue.add(needing);
        queue.setDeal(picked, needing.id);
        c.between(queue, needing.id);

        queue.setDeal(late, needing.id);
        // A working entry keeps a placement for the end of its attempt: end it there.
        if (queue.all()[0].state == State::working)
            queue.update(needing.id, State::filed, std::nullopt);
        const QueuedSession after = storedEntries()[0];
        EXPECT_EQ(after.dealID, c.dealID);
        EXPECT_EQ(after.state, c.state);
        // A dropped answer must not linger as deferred, or the end of a later attempt would apply
        // it.
        EXPECT_TRUE(after.deferred.isEmpty());
    }

    // Nothing puts a filed visit back to waiting: no late deal, no second "Try again".
    QFile::remove(file);
    SessionQueue queue(folder);
    const QueuedSession filed = visit(QStringLiteral("f"), State::filed, 1);
    queue.add(filed);
    ASSERT_TRUE(QFile::remove(file));
    queue.setDeal(late, filed.id);
    queue.retry(filed.id);
    queue.requeue(filed.id);
    EXPECT_EQ(queue.all()[0].state, State::filed);
    EXPECT_EQ(queue.all()[0].dealID, std::nullopt);
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(SessionQueueTest, AVisitPutBackKeepsItsAttemptAndCanBePassedOver)
{
    SessionQueue queue(folder);
    const QueuedSession held = visit(QStringLiteral("held"), State::waiting, 1);
    const QueuedSession other = visit(QStringLiteral("other"));
    queue.add(held);
    queue.add(other);
    ASSERT_EQ(queue.claimNext(3)->id, held.id);
    // The claim raised the attempts from 1 to 2, and putBack() takes that one off again, so it
    // does not count against the limit.
    queue.putBack(held.id, QStringLiteral("engine"));
    EXPECT_EQ(queue.all()[0].state, State::waiting);
    EXPECT_EQ(queue.all()[0].attempts, 1);
    EXPECT_EQ(queue.all()[0].detail, QStringLiteral("engine"));
    // The second argument holds ids to pass over for this call only. The held visit keeps its
    // place at the front and is claimed again once it is not named.
    EXPECT_EQ(queue.claimNext(3, { held.id })->id, other.id);
    queue.update(other.id, State::filed, std::nullopt);
    EXPECT_FALSE(queue.claimNext(3, { held.id }));
    EXPECT_EQ(queue.claimNext(3)->id, held.id);
}

TEST_F(SessionQueueTest, AVisitAwaitsItsCommitmentsUntilTheyAreCommittedButNeverPastARestart)
{
    const QueuedSession confirmed = visit(QStringLiteral("confirmed"));
    const QueuedSession thrownAway = visit(QStringLiteral("thrown away"));
    const QueuedSession open = visit(QStringLiteral("open"));
    {
        SessionQueue queue(folder);
        for (const QueuedSession& s : { confirmed, thrownAway, open }) {
            queue.add(s);
            queue.awaitCommitments(s.id);
        }
        queue.awaitCommitments(QUuid::createUuid()); // not in the queue
        EXPECT_EQ(queue.awaitingCommitments(), (QSet<QUuid> { confirmed.id, thrownAway.id, open.id }));
        // Committing with no promise, worksheet or outcome counts as well: the call itself ends
        // the wait, not its values.
        queue.commit(confirmed.id, std::nullopt, std::nullopt, std::nullopt);
        queue.discard(thrownAway.id);
        EXPECT_EQ(queue.awaitingCommitments(), QSet<QUuid> { open.id });
        EXPECT_TRUE(queue.awaitsCommitments(open.id));
        // Waiting for commitments is no part of the stored entry: the two that remain are equal to
        // what was added.
        EXPECT_EQ(storedEntries(), (std::vector<QueuedSession> { confirmed, open }));
    }
    // A new run has no sheet open.
    SessionQueue next(folder);
    EXPECT_FALSE(next.awaitsCommitments(open.id));
}

TEST_F(SessionQueueTest, QueriesCommitDiscardAndRecoveryFollowTheirRules)
{
    SessionQueue queue(folder);
    const QueuedSession waiting = visit(QStringLiteral("w"));
    const QueuedSession working = visit(QStringLiteral("k"), State::working, 1);
    const QueuedSession confirm = visit(QStringLiteral("c"), State::needsConfirmation, 1);
    const QueuedSession filed = visit(QStringLiteral("f"), State::filed, 1);
    const QueuedSession failed = visit(QStringLiteral("x"), State::failed, 3);
    for (const QueuedSession& s : { waiting, working, confirm, filed, failed })
        queue.add(s);
    const auto ids = [](const std::vector<QueuedSession>& list) {
        std::vector<QUuid> found;
        for (const QueuedSession& s : list)
            found.push_back(s.id);
        return found;
    };
    EXPECT_EQ(ids(queue.outstanding()), (std::vector<QUuid> { waiting.id, working.id }));
    EXPECT_EQ(ids(queue.filed()), (std::vector<QUuid> { filed.id }));
    EXPECT_EQ(ids(queue.needingConfirmation()), (std::vector<QUuid> { confirm.id }));
    EXPECT_EQ(ids(queue.needingAPerson()), (std::vector<QUuid> { confirm.id, failed.id }));

    queue.commit(confirm.id, QStringLiteral("tint"), std::vector<Line> { Line { "Tint", 1, false } }, Outcome::sold);
    // commit() replaces all three answers each time, so an empty value clears what was there; it
    // does not mean leave as it is. The state is not touched.
    queue.commit(confirm.id, std::nullopt, std::nullopt, std::nullopt);
    const QueuedSession cleared = queue.all()[2];
    EXPECT_FALSE(cleared.salesPromise || cleared.worksheet || cleared.outcome);
    EXPECT_EQ(cleared.state, State::needsConfirmation);

    queue.recoverInterrupted();
    EXPECT_EQ(queue.all()[1].state, State::waiting);
    // Unlike putBack(), recovery keeps the attempt counted. A visit whose attempts keep being
    // interrupted therefore reaches the limit and fails, instead of being tried for ever.
    EXPECT_EQ(queue.all()[1].attempts, 1);

    // Nothing to recover, or an unknown id: nothing written. Discard writes even then.
    ASSERT_TRUE(QFile::remove(file));
    queue.recoverInterrupted();
    queue.update(QUuid::createUuid(), State::filed, std::nullopt);
    queue.setDeal(QStringLiteral("1"), QUuid::createUuid());
    EXPECT_FALSE(QFile::exists(file));
    queue.discard(QUuid::createUuid());
    EXPECT_EQ(stored().size(), 5);
    queue.discard(filed.id);
    EXPECT_EQ(ids(storedEntries()), (std::vector<QUuid> { waiting.id, working.id, confirm.id, failed.id }));
}

TEST_F(SessionQueueTest, FiledEntriesAreForgottenOnlyWhenStrictlyOlderThanTheLimit)
{
    // The limit is 604800 s, seven days, and this is just that long after the boundary entry was
    // recorded. Its age equals the limit, so it stays; older is one second past it and goes.
    const QDateTime now = at(1714550400 + 604800);
    SessionQueue queue(folder);
    QueuedSession boundary = visit(QStringLiteral("boundary"), State::filed, 1);
    QueuedSession older = visit(QStringLiteral("older"), State::filed, 1);
    older.recordedAt = at(1714550400 - 1);
    // Dated 1970, far past the limit, but failed: age alone does not remove an entry that was not
    // filed.
    QueuedSession oldFailure = visit(QStringLiteral("failure"), State::failed, 3);
    oldFailure.recordedAt = at(0);
    for (const QueuedSession& s : { boundary, older, oldFailure })
        queue.add(s);

    queue.forgetFiled(604800, now);
    EXPECT_EQ(queue.all(), (std::vector<QueuedSession> { boundary, oldFailure }));
    ASSERT_TRUE(QFile::remove(file));
    queue.forgetFiled(604800, now);
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(SessionQueueTest, OneQueueAtATimeOwnsTheFolder)
{
    const QueuedSession kept = visit(QStringLiteral("kept"));
    // The name has the form of a temporary file from a save, which a queue clears away as it
    // opens. A queue that is refused must leave it, or it could break a save of the queue that
    // holds the folder.
    const QString inFlight = QDir(folder).filePath(QStringLiteral("queue.json.Ab3xYz"));
    testing::internal::CaptureStderr();
    {
        SessionQueue first(folder);
        EXPECT_FALSE(first.refusal());
        first.add(kept);
        writeFileAt(inFlight, "[{"); // the holder's write under way

        // Opened while first still holds the folder. The constructor does not throw; the object
        // stays empty, claims nothing, and add() gives the refusal as its failure.
        SessionQueue second(folder);
        EXPECT_EQ(second.refusal(), SessionQueue::alreadyOpen);
        EXPECT_TRUE(second.all().empty());
        const SessionQueue::Saved refused = second.add(visit(QStringLiteral("lost")));
        EXPECT_EQ(refused.failure, SessionQueue::alreadyOpen);
        EXPECT_FALSE(second.claimNext(3));
        EXPECT_EQ(storedEntries(), std::vector<QueuedSession> { kept });
        EXPECT_TRUE(QFile::exists(inFlight)); // never the holder's to lose
    }
    SessionQueue next(folder);
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(next.refusal());
    EXPECT_EQ(next.all(), std::vector<QueuedSession> { kept });
}

TEST_F(SessionQueueTest, TemporaryFilesOfWritesCutShortGoWhenTheQueueOpens)
{
    // A leftover is queue.json, a dot and exactly six letters or digits. The others miss that by a
    // longer ending, a seventh character, only four, a hyphen, or another base name. A looser
    // match could delete the kept unreadable copies.
    const QStringList leftovers { "queue.json.Ab3xYz", "queue.json.000000" };
    const QStringList others { "queue.json.unreadable-20240501T000000Z", "queue.json.Ab3xYz7", "queue.json.Ab3x",
        "queue.json.Ab-xYz", "deal-cache.json.Ab3xYz" };
    for (const QString& name : leftovers + others)
        writeFileAt(QDir(folder).filePath(name), "[");
    SessionQueue queue(folder);
    QStringList remaining = QDir(folder).entryList(QDir::Files);
    // The open queue has its lock file in the same folder, so that name is taken out before
    // comparing.
    remaining.removeAll(QStringLiteral("queue.lock"));
    remaining.sort();
    QStringList expected = others;
    expected.sort();
    EXPECT_EQ(remaining, expected);
}

TEST_F(SessionQueueTest, AFileCutShortKeepsEveryWholeEntry)
{
    const QueuedSession a = visit(QStringLiteral("a"));
    QueuedSession b = visit(QStringLiteral("b"), State::failed, 3);
    b.detail = QStringLiteral("Heard \"{B8}]\" — \\ which deal?"); // braces, brackets, quotes inside a string
    QueuedSession c = visit(QStringLiteral("c"));
    c.detail = QStringLiteral("{still [open");
    const QByteArray whole
        = QJsonDocument(QJsonArray { a.toJson(), b.toJson(), c.toJson() }).toJson(QJsonDocument::Compact);
    // Finds the comma and brace that open c's entry by searching back from c's id. The check after
    // it makes sure that this place lies beyond b's detail, whose text has brackets and quotes of
    // its own.
    const qsizetype cStarts
        = whole.lastIndexOf(",{", whole.indexOf(c.id.toString(QUuid::WithoutBraces).toUpper().toUtf8()));
    ASSERT_GT(cStarts, whole.indexOf("{B8}"));
    // Each length keeps the bytes before a point. cStarts + 1 keeps the comma, cStarts + 4 also
    // the brace, the quote and the first letter of the key, and size - 2 loses just the final
    // brace and bracket. Even then c is not a whole entry and is given up.
    const struct {
        const char* where;
        qsizetype length;
    } cuts[] = {
        { "right after b", cStarts },
        { "after the comma", cStarts + 1 },
        { "in c's first key", cStarts + 4 },
        { "inside c's detail", whole.indexOf("{still") + 3 },
        { "before c's end", whole.size() - 2 },
    };
    for (const auto& cut : cuts) {
        SCOPED_TRACE(cut.where);
        for (const QString& old : asideFiles())
            QFile::remove(QDir(folder).filePath(old));
        const QByteArray shortened = whole.left(cut.length);
        writeFile(shortened);
        testing::internal::CaptureStderr();
        {
            SessionQueue queue(folder);
            // The braces and brackets inside b's detail must not count as structure, or b would
            // seem to end too early or not at all.
            EXPECT_EQ(queue.all(), (std::vector<QueuedSession> { a, b }));
        }
        testing::internal::GetCapturedStderr();
        const QStringList aside = asideFiles();
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(test::readFile(QDir(folder).filePath(aside[0])), shortened);
        EXPECT_EQ(storedEntries(), (std::vector<QueuedSession> { a, b })); // written back at once
    }
}

TEST_F(SessionQueueTest, TheRepsChoicesOnAVisitBeingFiledApplyWhenItsAttemptEnds)
{
    const QString a = QStringLiteral("111");
    const QString b = QStringLiteral("222");
    struct Case {
        const char* name;
        std::function<void(SessionQueue&, const QUuid&)> ask;
        State ending;
        std::optional<QString> endingDetail;
        State state;
        std::optional<QString> dealID;
        int attempts;
        std::optional<QString> detail;
        std::optional<QString> settled;
    };
    // Each function returned holds its own copy of the deal, so it stays valid inside the table.
    const auto place
        = [](const QString& deal) { return [deal](SessionQueue& q, const QUuid& id) { q.setDeal(deal, id); }; };
    const auto retry = [](SessionQueue& q, const QUuid& id) { q.retry(id); };
    const auto requeue = [](SessionQueue& q, const QUuid& id) { q.requeue(id); };
    const QString x = QStringLiteral("x");
    // The visit is working with 2 attempts and settled deal 111. Placed on 222, it waits with 0
    // attempts and no settled deal, whether the attempt failed or filed it on 111. Placed on 111
    // or retried, a visit that was filed stays filed. Retried but not filed, it waits with 0
    // attempts and keeps the settled deal. Put back by requeue(), it waits but keeps its 2
    // attempts.
    const std::vector<Case> cases {
        { "nothing asked", [](SessionQueue&, const QUuid&) {}, State::failed, x, State::failed, std::nullopt, 2, x, a },
        { "placed, then failed", place(b), State::failed, x, State::waiting, b, 0, x, std::nullopt },
        { "placed on another deal than it was filed on", place(b), State::filed, std::nullopt, State::waiting, b, 0,
            std::nullopt, std::nullopt },
        { "placed on the deal it was filed on", place(a), State::filed, std::nullopt, State::filed, std::nullopt, 2,
            std::nullopt, a },
        { "tried again, then needed a deal", retry, State::needsConfirmation, x, State::waiting, std::nullopt, 0,
            std::nullopt, a },
        { "tried again, then filed", retry, State::filed, std::nullopt, State::filed, std::nullopt, 2, std::nullopt,
            a },
        { "put back, then failed", requeue, State::failed, x, State::waiting, std::nullopt, 2, std::nullopt, a },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(file);
        SessionQueue queue(folder);
        QueuedSession working = visit(QStringLiteral("w"), State::working, 2);
        // When the visit ends as filed, a deferred placement is compared with this deal: the same
        // deal changes nothing, another one sends the visit back to waiting.
        working.filing.settledDealID = a;
        queue.add(working);
        c.ask(queue, working.id);
        // The attempt under way is not written over, and what was asked is kept on disk.
        EXPECT_EQ(queue.all()[0].state, State::working);
        EXPECT_FALSE(queue.all()[0].dealID);
        EXPECT_EQ(storedEntries()[0].deferred, queue.all()[0].deferred);

        queue.update(working.id, c.ending, c.endingDetail);
        const QueuedSession after = storedEntries()[0];
        EXPECT_EQ(after.state, c.state);
        EXPECT_EQ(after.dealID, c.dealID);
        EXPECT_EQ(after.attempts, c.attempts);
        EXPECT_EQ(after.detail, c.detail);
        EXPECT_EQ(after.filing.settledDealID, c.settled);
        EXPECT_TRUE(after.deferred.isEmpty());
    }
}

TEST_F(SessionQueueTest, ADealPlacedDuringAnAttemptIsTakenBeforeItSettlesOrAtTheNextStart)
{
    SessionQueue queue(folder);
    const QueuedSession taken = visit(QStringLiteral("taken"), State::working, 3);
    const QueuedSession interrupted = visit(QStringLiteral("interrupted"), State::working, 2);
    queue.add(taken);
    queue.add(interrupted);
    EXPECT_FALSE(queue.takeDeferredDeal(taken.id)); // nothing placed

    queue.setDeal(QStringLiteral("222"), taken.id);
    SessionQueue::Saved saved { QStringLiteral("untouched") };
    EXPECT_EQ(queue.takeDeferredDeal(taken.id, &saved), QStringLiteral("222"));
    EXPECT_TRUE(saved);
    QueuedSession now = storedEntries()[0];
    EXPECT_EQ(now.state, State::working);
    EXPECT_EQ(now.dealID, QStringLiteral("222"));
    // The new deal starts the count afresh, but the attempt under way counts towards it, so 3
    // becomes 1 and not 0.
    EXPECT_EQ(now.attempts, 1);
    EXPECT_TRUE(now.deferred.isEmpty());
    // The deal is no longer deferred, so the visit ends as filed instead of going back to waiting
    // for 222.
    queue.update(taken.id, State::filed, std::nullopt);
    EXPECT_EQ(queue.all()[0].state, State::filed);

    // A run that ended mid-visit: the next start applies what the rep asked.
    queue.setDeal(QStringLiteral("333"), interrupted.id);
    // The second request does not displace the first: together they give deal 333 with 0 attempts.
    // A recovery with nothing deferred would have left the 2 attempts as they were.
    queue.retry(interrupted.id);
    queue.recoverInterrupted();
    now = storedEntries()[1];
    EXPECT_EQ(now.state, State::waiting);
    EXPECT_EQ(now.dealID, QStringLiteral("333"));
    EXPECT_EQ(now.attempts, 0);
    EXPECT_TRUE(now.deferred.isEmpty());
}

TEST(WorksheetLine, ReadsAsWholeDollarsAndALabel)
{
    // Amounts lose their sign and are rounded to whole dollars, halves going to the even number:
    // 2.5 gives $2, 3.5 gives $4 and -0.5 gives $0. A label whose only capital is its first letter
    // is lowered, so Mats gives mats, while GAP cover, Window Tint and ÉCLAT have further capitals
    // and stay as they are.
    struct Case {
        const char* label;
        double amount;
        const char* readable;
    } cases[] = {
        { "Tint", -350, "$350 tint" },
        { "GAP cover", 1200, "$1,200 GAP cover" },
        { "Window Tint", 99.4, "$99 Window Tint" },
        { "", 15, "$15 " },
        { "Mats", 2.5, "$2 mats" },
        { "Mats", 3.5, "$4 mats" },
        { "Mats", -0.5, "$0 mats" },
        { "ÉCLAT", 1, "$1 ÉCLAT" },
    };
    for (const Case& c : cases) {
        for (bool isCredit : { false, true })
            EXPECT_EQ((Line { QString::fromUtf8(c.label), c.amount, isCredit }.readable()), QString::fromUtf8(c.readable));
    }

    // The amounts are Australian dollars wherever the computer is set: never the locale's own dollar.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QString abroad = Line { QStringLiteral("Tint"), 1500, false }.readable();
    // The default locale holds for the whole process, so it is set to Australian before the check;
    // later tests then do not run under the American one.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::Australia));
    EXPECT_EQ(abroad, "A$1,500 tint");
}

TEST(Outcome, CasesComeInSheetOrderWithTheirTexts)
{
    QStringList texts;
    // Joining the five texts of an outcome into one string lets a single comparison check the
    // order of the outcomes as well as their wording.
    for (const Outcome outcome : Outcome::all)
        texts << outcome.text() + u'|' + outcome.label() + u'|' + outcome.detail() + u'|' + outcome.symbol() + u'|'
                + outcome.disposition();
    EXPECT_EQ(texts,
        (QStringList {
            "sold|Sold|Deposit taken or contract signed|checkmark.seal.fill|Deposit paid",
            "deciding|Still deciding|Going away to think about it|clock.fill|TD done, customer needs time to decide",
            "noDeal|No deal|Not going ahead|xmark.circle.fill|Deposit not paid follow up required",
        }));
}

TEST(QueueStatus, TheFirstRuleThatAppliesGivesTheLine)
{
    // A status holds the number waiting, whether one is being filed, the number needing a deal and
    // the number failed. Needing a deal comes first, then filing, failures, waiting, and All filed
    // last: { 2, true, 1, 1 } gives only 1 needs a deal, and { 5, false, 0, 2 } names the 2
    // failures and not the 5 waiting. A status is idle only when nothing is left in all four.
    struct Case {
        QueueStatus status;
        const char* summary;
        bool idle;
    } cases[] = {
        { { 0, false, 0, 0 }, "All filed", true },
        { { 2, true, 0, 1 }, "Filing, 2 waiting", false },
        { { 2, true, 1, 1 }, "1 needs a deal", false },
        { { 0, false, 3, 0 }, "3 need a deal", false },
        { { 0, true, 0, 0 }, "Filing", false },
        { { 0, false, 0, 1 }, "1 didn't file", false },
        { { 0, false, 0, 4 }, "4 didn't file", false },
        { { 5, false, 0, 2 }, "2 didn't file", false },
        { { 1, false, 0, 0 }, "1 waiting", false },
        { { 12, false, 0, 0 }, "12 waiting", false },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.status.summary(), QString::fromUtf8(c.summary));
        EXPECT_EQ(c.status.isIdle(), c.idle) << c.summary;
    }
    // Two waiting, one working, one needing a deal and one failed give 2, true, 1, 1; the filed
    // visit is counted nowhere.
    EXPECT_EQ(QueueStatus::of({ visit("a"), visit("b"), visit("c", State::working), visit("d", State::filed),
                  visit("e", State::failed), visit("f", State::needsConfirmation) }),
        (QueueStatus { 2, true, 1, 1 }));
}

} // namespace
} // namespace kestrove
