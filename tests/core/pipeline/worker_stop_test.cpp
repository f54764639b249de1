// The worker as the application quits: what it stops, what it lets finish, and what it leaves for
// the next start.

#include "worker_test_support.h"

#include "wait_until.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <optional>

namespace kestrove {
namespace {

using fakes::Answer;
using fakes::FakeHubSpot;
using State = QueuedSession::State;

class WorkerStop : public test::WorkerTest {
protected:
    void TearDown() override { finishStop(); }

    // Waits for the stop asked for to end.
    void finishStop()
    {
        if (!stopped)
            return;
        QCoro::Task<> task = std::move(*stopped);
        stopped.reset();
        QCoro::waitFor(task);
    }

    // The entries the queue's file holds, read without a queue (which would need the folder's lock).
    std::vector<QueuedSession> inTheFile() const
    {
        std::vector<QueuedSession> found;
        for (const QJsonValue& value : QJsonDocument::fromJson(test::readFile(queue->filePath())).array())
            found.push_back(QueuedSession::fromJson(value.toObject()));
        return found;
    }

    // The quit's stop, asked on the main thread from the CRM's thread while a request is answered.
    void stopFromTheCRM()
    {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [this] { stopped = worker->stop(); }, Qt::BlockingQueuedConnection);
    }

    // The next start: a new queue on the folder and a new worker, whose transcriber fails.
    void restart()
    {
        worker.reset();
        queue.reset();
        queue = std::make_shared<SessionQueue>(root);
        transcriber = std::make_shared<test::ScriptedTranscriber>();
        for (int i = 0; i < 3; ++i)
            transcriber->fail(Error(QStringLiteral("Not to be transcribed again.")));
        filedReports.clear();
        crm.clearRequests();
        makeWorker();
    }

    std::optional<QCoro::Task<>> stopped;
};

// Stopped while its note is created: the note is on the deal, so the visit is filed, and the
// properties owed with it are written now or by the next start, which does nothing else.
TEST_F(WorkerStop, AVisitWhoseNoteIsOnTheDealStaysFiledAndOwesOnlyItsProperties)
{
    struct Case {
        const char* name;
        Answer properties; // what the CRM answers the properties' write while the quit runs
        bool owed; // still to write after the quit
    };
    const Case cases[] {
        { "written", Answer::json(FakeHubSpot::record(QStringLiteral("4242"))), false },
        { "refused for now", FakeHubSpot::error(503, "Service unavailable"), true },
    };
    crmHasDeal();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        const QueuedSession visit = queueVisit(QStringLiteral("note-%1").arg(++n));
        queue->commit(visit.id, QStringLiteral("Full tank"), std::nullopt, QueuedSession::Outcome::sold);
        crm.script("PATCH", FakeHubSpot::deal, c.properties);
        crm.afterStore([this](const FakeHubSpot::Stored& stored) -> std::optional<Answer> {
            if (stored.kind == QLatin1String("note"))
                stopFromTheCRM();
            return std::nullopt;
        });
        testing::internal::CaptureStderr();
        drain();
        testing::internal::GetCapturedStderr();
        crm.afterStore({});
        ASSERT_TRUE(stopped);
        finishStop();

        const QueuedSession filed = entry(visit.id);
        EXPECT_EQ(filed.state, State::filed) << filed.detail.value_or("-").toStdString();
        EXPECT_TRUE(filed.filing.noteID);
        EXPECT_EQ(filed.filing.propertiesToWrite.has_value(), c.owed);
        EXPECT_EQ(queue->onDisk(), queue->all());
        EXPECT_EQ(filedReports.size(), 1u);

        // The next start writes what is owed, and nothing else: no transcription, no upload, no note.
        crm.script("PATCH", FakeHubSpot::deal, Answer::json(FakeHubSpot::record(QStringLiteral("4242"))));
        restart();
        drain();
        EXPECT_EQ(entry(visit.id).state, State::filed);
        EXPECT_FALSE(entry(visit.id).filing.propertiesToWrite);
        EXPECT_TRUE(transcriber->calls().empty());
        EXPECT_EQ(writes(),
            c.owed ? std::vector<QString> { QStringLiteral("PATCH /crm/v3/objects/deals/4242") } : std::vector<QString> {});
        EXPECT_TRUE(filedReports.empty());
    }
}

// As an earlier version left a visit a quit stopped after its note: waiting, with the note's id.
TEST_F(WorkerStop, AVisitLeftWaitingWithItsNoteOnTheDealIsFiledWithoutBeingWrittenUpAgain)
{
    const QJsonObject owed { { "notes_to_add_sales_promise", "Full tank" }, { "sales_promise_", "true" } };
    for (const bool owesProperties : { false, true }) {
        SCOPED_TRACE(owesProperties ? "owing its properties" : "owing nothing it kept");
        restart();
        QueuedSession left = queueVisit(QStringLiteral("left"));
        QueuedSession::Filing& filing = left.filing;
        filing.settledDealID = QStringLiteral("4242");
        filing.audioFileID = QStringLiteral("file-1");
        filing.transcriptFileID = QStringLiteral("file-2");
        filing.audioStarted = filing.transcriptStarted = filing.noteStarted = true;
        filing.noteID = QStringLiteral("note-1");
        if (owesProperties)
            filing.propertiesToWrite = owed;
        queue->discard(left.id);
        queue->add(left);
        restart(); // the file as that version wrote it, read by this one

        drain();
        const QueuedSession now = entry(left.id);
        EXPECT_EQ(now.state, State::filed) << now.detail.value_or("-").toStdString();
        EXPECT_EQ(now.filing.noteID, "note-1");
        ASSERT_EQ(filedReports.size(), 1u);
        EXPECT_EQ(filedReports[0].second.deal.id(), "4242");
        EXPECT_EQ(filedReports[0].second.noteID, "note-1");
        EXPECT_FALSE(now.filing.propertiesToWrite);
        EXPECT_TRUE(transcriber->calls().empty());
        EXPECT_EQ(writes(),
            owesProperties ? std::vector<QString> { QStringLiteral("PATCH /crm/v3/objects/deals/4242") }
                           : std::vector<QString> {});
        if (owesProperties) {
            EXPECT_EQ(crm.requests("PATCH", FakeHubSpot::deal).back().json()["properties"].toObject(), owed);
        }
        queue->discard(left.id);
    }
}

// At the quit's deadline the process ends with the work still under way: the visit goes back as it
// stood, and the work, when it does end, writes nothing to the queue.
TEST_F(WorkerStop, AbandonedAtTheDeadlineTheVisitWaitsAsItStoodAndNothingIsWrittenAfter)
{
    crmHasDeal();
    std::mutex lock;
    std::condition_variable changed;
    bool uploading = false;
    bool answer = false;
    crm.handle("POST", FakeHubSpot::files, [&](const fakes::RecordedRequest&) {
        std::unique_lock<std::mutex> held(lock);
        uploading = true;
        changed.notify_all();
        changed.wait(held, [&] { return answer; });
        return Answer::json(QJsonObject { { "id", "file-9" } }, 201);
    });
    struct Case {
        const char* name;
        std::function<void()> hold; // before the drain
        std::function<bool()> held; // the work has reached its hold
        std::function<void()> release;
        bool audioStarted; // the mark the visit stood with
    };
    const Case cases[] {
        { "a transcription deaf to the stop", [&] { transcriber->block(false); },
            [&] { return transcriber->calls().size() == 1; }, [&] { transcriber->release(); }, false },
        { "an upload never answered", [] {},
            [&] {
                std::lock_guard<std::mutex> held(lock);
                return uploading;
            },
            [&] {
                std::lock_guard<std::mutex> held(lock);
                answer = true;
                changed.notify_all();
            },
            true },
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        transcriber = std::make_shared<test::ScriptedTranscriber>();
        const QueuedSession visit = queueVisit(QStringLiteral("held-%1").arg(++n));
        makeWorker();
        c.hold();
        worker->wake();
        ASSERT_TRUE(test::waitUntil(c.held, std::chrono::minutes(1)));
        stopped = worker->stop();
        ASSERT_TRUE(worker->isDraining());

        EXPECT_TRUE(worker->abandon());
        const std::vector<QueuedSession> given = inTheFile();
        ASSERT_EQ(given.size(), 1u);
        EXPECT_EQ(given[0].state, State::waiting);
        EXPECT_EQ(given[0].attempts, 0);
        EXPECT_EQ(given[0].detail, std::nullopt);
        EXPECT_EQ(given[0].filing.audioStarted, c.audioStarted);

        const QByteArray atTheDeadline = test::readFile(queue->filePath());
        c.release();
        testing::internal::CaptureStderr();
        finishStop();
        testing::internal::GetCapturedStderr();
        EXPECT_FALSE(worker->isDraining());
        EXPECT_EQ(test::readFile(queue->filePath()), atTheDeadline);
        EXPECT_FALSE(worker->abandon()); // nothing runs

        // The next case's queue, without this one's visit.
        worker.reset();
        queue.reset();
        queue = std::make_shared<SessionQueue>(root);
        queue->discard(visit.id);
    }
}

} // namespace
} // namespace kestrove
