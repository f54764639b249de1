// A worker process killed in the middle of a visit, twice: the next process files the visit
// exactly once. The child is this test program itself, running only the CrashChild test; it says
// on its standard output when it has reached the step where the parent kills it, so nothing
// depends on timing.

#include "worker_test_support.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <mutex>

namespace kestrove {
namespace {

using fakes::Answer;
using fakes::FakeHubSpot;

const char* folderVariable = "KESTROVE_CRASH_FOLDER";
const char* crmVariable = "KESTROVE_CRASH_CRM";
const char* holdVariable = "KESTROVE_CRASH_HOLD_TRANSCRIBING";

// The worker process: drains the queue in the given folder against the parent's fake CRM.
TEST(CrashChild, Run)
{
    const QString folder = qEnvironmentVariable(folderVariable);
    if (folder.isEmpty())
        GTEST_SKIP() << "runs only as the child of the crash-safety test";

    auto queue = std::make_shared<SessionQueue>(folder);
    auto transcriber = std::make_shared<test::ScriptedTranscriber>();
    transcriber->answerFor(QStringLiteral("visit-trimmed.m4a"), test::visitTranscript());
    if (qEnvironmentVariableIsSet(holdVariable)) {
        transcriber->hold();
        QObject::connect(transcriber.get(), &test::ScriptedTranscriber::called, [] {
            std::fputs("transcribing\n", stdout);
            std::fflush(stdout);
        });
    }
    auto model = std::make_shared<fakes::ScriptedModel>();
    test::scriptNoteWriter(*model);

    const SessionProcessor processor { transcriber, model, AudioTrimmer {}, GapDetectorSettings::defaults(), true, false, false };
    SessionWorker worker(queue, processor, QDir(folder).filePath("Processed"), QDir(folder).filePath("Recordings"),
        StorageWarden {}, []() -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("pat-test-token"); });
    const QUrl crm(qEnvironmentVariable(crmVariable));
    worker.setClientMaker([crm](const QString& token) {
        HubSpotClient client(token, crm);
        client.sleeper = [](std::chrono::milliseconds) -> QCoro::Task<> { co_return; };
        return client;
    });
    worker.setArchiveRoot(QDir(folder).filePath("Archive"));
    worker.wake();
    if (worker.isDraining())
        QCoro::waitFor(qCoro(&worker, &SessionWorker::drainEnded));
}

class CrashSafety : public ::testing::Test {
protected:
    QString folder = test::dataRoot();
    FakeHubSpot crm;

    std::mutex lock;
    std::condition_variable changed;
    bool holdTranscript = false;
    bool transcriptHeld = false;
    bool released = false;
    std::vector<QString> issued; // the file ids answered, "audio-…" or "transcript-…"

    void SetUp() override
    {
        const QJsonObject deal { { "dealname", "B8FNSA - Jo Citizen" }, { "hs_is_closed", "false" } };
        crm.script("POST", FakeHubSpot::dealSearch, FakeHubSpot::searchAnswer({ FakeHubSpot::record("4242", deal) }));
        crm.putDeal(QStringLiteral("4242"), deal);
        crm.handle("POST", FakeHubSpot::files, [this](const fakes::RecordedRequest& request) {
            const bool transcript = request.body.contains("visit-transcript.txt");
            std::unique_lock<std::mutex> held(lock);
            if (transcript && holdTranscript) {
                // Held until the child that sent it is dead; then no answer at all.
                transcriptHeld = true;
                changed.notify_all();
                changed.wait(held, [this] { return released; });
                return Answer::dropped();
            }
            const QString id = (transcript ? QStringLiteral("transcript-") : QStringLiteral("audio-"))
                + QString::number(issued.size() + 1);
            issued.push_back(id);
            return Answer::json(QJsonObject { { "id", id } }, 201);
        });
    }

    void start(QProcess& child, bool holdTranscribing)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(folderVariable), folder);
        environment.insert(QString::fromLatin1(crmVariable), crm.base().toString());
        if (holdTranscribing)
            environment.insert(QString::fromLatin1(holdVariable), QStringLiteral("1"));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--gtest_filter=CrashChild.Run") });
        ASSERT_TRUE(child.waitForStarted());
    }

    static void kill(QProcess& child)
    {
        ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
        child.waitForFinished();
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    }

    QueuedSession stored()
    {
        const auto all = SessionQueue(folder).all();
        EXPECT_EQ(all.size(), 1u);
        return all.empty() ? QueuedSession {} : all.front();
    }
};

TEST_F(CrashSafety, AVisitKilledTwiceIsFiledExactlyOnce)
{
    QueuedSession visit;
    visit.id = QUuid::createUuid();
    visit.recordingURL = QUrl::fromLocalFile(test::recordVisit(QStringLiteral("visit")));
    visit.recordedAt = QDateTime::currentDateTimeUtc();
    SessionQueue(folder).add(visit);

    // 1. Killed while the recording is being transcribed.
    QProcess first;
    start(first, true);
    QByteArray said;
    while (!said.contains("transcribing\n") && first.waitForReadyRead(-1))
        said += first.readAllStandardOutput();
    ASSERT_TRUE(said.contains("transcribing\n")) << said.toStdString();
    kill(first);
    EXPECT_EQ(stored().state, QueuedSession::State::working);
    EXPECT_EQ(crm.count("POST", FakeHubSpot::files), 0);

    // 2. Killed right after the audio upload, while the transcript is on its way.
    {
        std::lock_guard<std::mutex> held(lock);
        holdTranscript = true;
    }
    QProcess second;
    start(second, false);
    {
        // Bounded only so that a child that dies early fails the test instead of hanging it.
        std::unique_lock<std::mutex> held(lock);
        ASSERT_TRUE(changed.wait_for(held, std::chrono::minutes(10), [this] { return transcriptHeld; }))
            << second.readAllStandardOutput().toStdString();
    }
    kill(second);
    {
        std::lock_guard<std::mutex> held(lock);
        released = true;
        holdTranscript = false;
    }
    changed.notify_all();
    EXPECT_EQ(stored().filing.audioFileID, QStringLiteral("audio-1"));
    EXPECT_FALSE(stored().filing.transcriptFileID);

    // 3. A process that lives files the visit, uploading only what is missing.
    QProcess third;
    start(third, false);
    ASSERT_TRUE(third.waitForFinished(-1));
    EXPECT_EQ(third.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(third.exitCode(), 0) << third.readAllStandardOutput().toStdString();

    const QueuedSession filed = stored();
    EXPECT_EQ(filed.state, QueuedSession::State::filed);
    EXPECT_EQ(filed.attempts, 3);
    {
        std::lock_guard<std::mutex> held(lock);
        EXPECT_EQ(issued, (std::vector<QString> { "audio-1", "transcript-2" }));
    }
    ASSERT_EQ(crm.count("POST", FakeHubSpot::notes), 1);
    const QJsonObject note = crm.requests("POST", FakeHubSpot::notes).at(0).json();
    EXPECT_EQ(note["properties"].toObject()["hs_attachment_ids"].toString(), "audio-1;transcript-2");
    const QStringList archived = QDir(QDir(folder).filePath("Archive")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(archived.size(), 1);
    EXPECT_EQ(QDir(QDir(folder).filePath("Archive/" + archived[0])).entryList(QDir::Files).size(), 3);
    EXPECT_TRUE(QFile::exists(visit.recordingURL.toLocalFile()));
}

} // namespace
} // namespace kestrove
