// Worker processes killed in the middle of visits: the next process files each visit exactly
// once. The child is this test program itself, running only the CrashChild test. It is killed at
// points chosen beforehand, never by timing: it kills itself at a chosen save of the queue, the
// fake CRM kills it after storing a create and before answering, or it says on its standard output
// that it has reached the step where the parent kills it.

#include "worker_test_support.h"

#include "pipeline/crm_create.h"
#include "support/atomic_file.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <map>
#include <mutex>

#include <unistd.h>

namespace kestrove {
namespace {

using fakes::Answer;
using fakes::FakeHubSpot;

const char* folderVariable = "KESTROVE_CRASH_FOLDER";
const char* crmVariable = "KESTROVE_CRASH_CRM";
const char* holdVariable = "KESTROVE_CRASH_HOLD_TRANSCRIBING";
const char* killVariable = "KESTROVE_CRASH_KILL_AT_SAVE"; // "<visit id> <point> <phase>"
const char* laterVariable = "KESTROVE_CRASH_LATER"; // seconds the child's clock runs ahead

// The points of the road where the queue is saved, in road order, by what the save changes. The
// note's id is saved with the visit filed.
const QStringList savePoints { "claimed", "settled", "checkedIn", "audioStarted", "audioFileID", "transcriptStarted",
    "transcriptFileID", "noteStarted", "filed", "shown" };

bool reached(const QString& point, const QueuedSession& entry)
{
    const QueuedSession::Filing& f = entry.filing;
    const std::map<QString, bool> at { { "claimed", entry.state == QueuedSession::State::working },
        { "settled", f.settledDealID.has_value() }, { "checkedIn", f.checkedIn }, { "audioStarted", f.audioStarted },
        { "audioFileID", f.audioFileID.has_value() }, { "transcriptStarted", f.transcriptStarted },
        { "transcriptFileID", f.transcriptFileID.has_value() }, { "noteStarted", f.noteStarted },
        { "filed", entry.state == QueuedSession::State::filed },
        { "shown", entry.state == QueuedSession::State::filed && !entry.filedUnshown } };
    return at.at(point);
}

std::optional<QueuedSession> entryIn(const QByteArray& bytes, const QString& id)
{
    for (const QJsonValue& value : QJsonDocument::fromJson(bytes).array()) {
        if (value.toObject()["id"].toString() == id)
            return QueuedSession::fromJson(value.toObject());
    }
    return std::nullopt;
}

[[noreturn]] void die()
{
    ::kill(::getpid(), SIGKILL);
    std::abort();
}

// The queue's writer in a child told to die at one save: the save at which the visit's entry first
// reaches the point. It dies before writing, after writing, or as a write dies between making its
// temporary file and renaming it (the temporary file left behind, the queue file untouched).
SessionQueue::Writer killingWriter(const QString& order)
{
    const QStringList parts = order.split(u' ');
    return [id = parts.value(0), point = parts.value(1), phase = parts.value(2)](
               const QString& path, const QByteArray& bytes) {
        const std::optional<QueuedSession> now = entryIn(bytes, id);
        const std::optional<QueuedSession> before = entryIn(AtomicFile::read(path).value_or(QByteArray()), id);
        if (now && reached(point, *now) && !(before && reached(point, *before))) {
            if (phase == QLatin1String("after") && AtomicFile::write(path, bytes))
                die();
            if (phase == QLatin1String("leftover")) {
                QFile temporary(path + QStringLiteral(".k3XvQ9"));
                if (temporary.open(QIODevice::WriteOnly))
                    temporary.write(bytes.left(bytes.size() / 2));
                temporary.close();
            }
            die();
        }
        return AtomicFile::write(path, bytes);
    };
}

// The worker process: drains the queue in the given folder against the parent's fake CRM.
TEST(CrashChild, Run)
{
    const QString folder = qEnvironmentVariable(folderVariable);
    if (folder.isEmpty())
        GTEST_SKIP() << "runs only as the child of the crash-safety test";

    const QString kill = qEnvironmentVariable(killVariable);
    auto queue = std::make_shared<SessionQueue>(folder, kill.isEmpty() ? SessionQueue::Writer {} : killingWriter(kill));
    if (queue->refusal()) {
        std::fputs(("refused: " + queue->refusal()->toStdString() + "\n").c_str(), stdout);
        std::fflush(stdout);
        return;
    }
    auto transcriber = std::make_shared<test::ScriptedTranscriber>();
    for (const char* name : { "visit", "first", "second" })
        transcriber->answerFor(QString::fromLatin1(name) + QStringLiteral("-trimmed.m4a"), test::visitTranscript());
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
    const qint64 later = qEnvironmentVariableIntValue(laterVariable);
    worker.setClock({ [later] { return QDateTime::currentDateTimeUtc().addSecs(later); }, SessionWorker::systemClock().after });
    // What the rep would see: each visit shown filed.
    QObject::connect(&worker, &SessionWorker::filed, [&worker](const QueuedSession& session, const FiledSession&) {
        std::fputs(("filed " + session.id.toString(QUuid::WithoutBraces).toUpper().toStdString() + "\n").c_str(), stdout);
        std::fflush(stdout);
        worker.cardShown(session.id);
    });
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
    int starts = 0; // children started so far

    void SetUp() override
    {
        const QJsonObject deal { { "dealname", "B8FNSA - Jo Citizen" }, { "hs_is_closed", "false" } };
        crm.script("POST", FakeHubSpot::dealSearch, FakeHubSpot::searchAnswer({ FakeHubSpot::record("4242", deal) }));
        crm.putDeal(QStringLiteral("4242"), deal);
    }

    // Uploads answered with "audio-…" and "transcript-…" ids, where a transcript upload can be held
    // until the child that sent it is dead, and then dropped.
    void holdingUploads()
    {
        crm.handle("POST", FakeHubSpot::files, [this](const fakes::RecordedRequest& request) {
            const bool transcript = request.body.contains("filename=\"visit-transcript-");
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

    void start(QProcess& child, bool holdTranscribing, const QString& killAtSave = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(folderVariable), folder);
        environment.insert(QString::fromLatin1(crmVariable), crm.base().toString());
        if (holdTranscribing)
            environment.insert(QString::fromLatin1(holdVariable), QStringLiteral("1"));
        if (!killAtSave.isEmpty())
            environment.insert(QString::fromLatin1(killVariable), killAtSave);
        // Each start comes a while after the last: the CRM has had its time to store what it took late.
        environment.insert(QString::fromLatin1(laterVariable),
            QString::number(starts++ * (CrmCreate::settleTime.count() + 1)));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--gtest_filter=CrashChild.Run") });
        ASSERT_TRUE(child.waitForStarted());
    }

    // A child that has claimed the visit and is held transcribing it.
    void startTranscribing(QProcess& child)
    {
        start(child, true);
        QByteArray said;
        while (!said.contains("transcribing\n") && child.waitForReadyRead(-1))
            said += child.readAllStandardOutput();
        ASSERT_TRUE(said.contains("transcribing\n")) << said.toStdString();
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

    QueuedSession queued(const QString& name, const std::optional<QString>& dealID = std::nullopt)
    {
        QueuedSession visit;
        visit.id = QUuid::createUuid();
        visit.recordingURL = QUrl::fromLocalFile(test::recordVisit(name));
        visit.recordedAt = QDateTime::currentDateTimeUtc();
        visit.dealID = dealID;
        SessionQueue(folder).add(visit);
        return visit;
    }
};

TEST_F(CrashSafety, AVisitKilledTwiceIsFiledExactlyOnce)
{
    holdingUploads();
    const QueuedSession visit = queued(QStringLiteral("visit"));

    // 1. Killed while the recording is being transcribed.
    QProcess first;
    startTranscribing(first);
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

TEST_F(CrashSafety, ASecondProcessOnTheSameFolderLeavesTheQueueAlone)
{
    const QueuedSession visit = queued(QStringLiteral("visit"));
    QProcess first;
    startTranscribing(first);

    QProcess second;
    start(second, false);
    ASSERT_TRUE(second.waitForFinished(-1));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(second.readAllStandardOutput().contains("refused: Kestrove is already open.\n"));
    EXPECT_EQ(crm.requests().size(), 0u);

    // The holder dies; its lock goes with it, and the next process files the visit once.
    kill(first);
    QProcess third;
    start(third, false);
    ASSERT_TRUE(third.waitForFinished(-1));
    EXPECT_EQ(stored().state, QueuedSession::State::filed);
    EXPECT_EQ(crm.count("POST", FakeHubSpot::notes), 1);
    EXPECT_EQ(visit.id, stored().id);
}

// A visit filed is shown at least once, whichever side of its showing the kill lands: killed as
// it is saved filed, before it was shown, the next process shows it; killed once its card was
// handed on and recorded shown, or while its deal's properties are written, no later process
// shows it again; killed between the two, both show it.
TEST_F(CrashSafety, AFiledVisitIsShownOnceWhereverTheKillLands)
{
    struct Properties {
        std::mutex lock;
        std::condition_variable changed;
        bool killing = false; // the next write of the visit's properties kills its process
        qint64 victim = 0;
    };
    const auto properties = std::make_shared<Properties>(); // outlives the fake, whose thread reads it
    crm.handle("PATCH", FakeHubSpot::deal, [properties](const fakes::RecordedRequest& request) {
        const QJsonObject written = request.json()["properties"].toObject();
        std::unique_lock<std::mutex> held(properties->lock);
        if (properties->killing && written.contains("marketplace___follow_up_disposition")) {
            properties->changed.wait(held, [&] { return properties->victim != 0; });
            properties->killing = false;
            ::kill(static_cast<pid_t>(properties->victim), SIGKILL);
            return Answer::dropped(); // nobody is left to hear it
        }
        return Answer::json(FakeHubSpot::record(request.path.section(u'/', -1), written));
    });
    struct Case {
        const char* name; // of the recording
        const char* what;
        const char* killAt; // a save, else the write of its properties
        int shownBefore; // by the process killed
        int shownAfter; // by the next
    };
    const Case cases[] {
        { "first", "killed as it is saved filed", "filed after", 0, 1 },
        { "second", "killed while its properties are written", nullptr, 1, 0 },
        { "visit", "killed as it is recorded shown", "shown after", 1, 0 },
        { "first", "killed before it is recorded shown", "shown before", 1, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QueuedSession visit = queued(QString::fromLatin1(c.name));
        const QString id = visit.id.toString(QUuid::WithoutBraces).toUpper();
        {
            std::lock_guard<std::mutex> held(properties->lock);
            properties->killing = !c.killAt;
            properties->victim = 0;
        }
        QProcess killed;
        start(killed, false, c.killAt ? id + u' ' + QLatin1String(c.killAt) : QString());
        {
            std::lock_guard<std::mutex> held(properties->lock);
            properties->victim = killed.processId();
        }
        properties->changed.notify_all();
        ASSERT_TRUE(killed.waitForFinished(-1));
        ASSERT_EQ(killed.exitStatus(), QProcess::CrashExit) << killed.readAllStandardOutput().toStdString();
        QProcess next;
        start(next, false);
        ASSERT_TRUE(next.waitForFinished(-1));
        ASSERT_EQ(next.exitStatus(), QProcess::NormalExit);

        const QByteArray line = "filed " + id.toLatin1() + '\n';
        const QByteArray before = killed.readAllStandardOutput();
        const QByteArray after = next.readAllStandardOutput();
        EXPECT_EQ(before.count(line), c.shownBefore) << before.toStdString() << "--\n" << after.toStdString();
        EXPECT_EQ(after.count(line), c.shownAfter) << before.toStdString() << "--\n" << after.toStdString();
        for (const QueuedSession& entry : SessionQueue(folder).all()) {
            if (entry.id == visit.id) {
                EXPECT_EQ(entry.state, QueuedSession::State::filed);
                EXPECT_FALSE(entry.filing.propertiesToWrite); // written by the next process
            }
        }
    }
    EXPECT_EQ(crm.count("POST", FakeHubSpot::notes), 4);
}

// Kills at every save of the road, before and after it is written (and at some as a write dies
// half made), and after the CRM stored each create of two visits: one whose deal is found from the
// recording (and checked in), one queued with its deal. Every visit ends with one note and one of
// each upload.
TEST_F(CrashSafety, KillsAtEverySaveAndAfterEveryCreateNeverFileAnythingTwice)
{
    const QueuedSession first = queued(QStringLiteral("first"));
    const QueuedSession second = queued(QStringLiteral("second"), QStringLiteral("4242"));

    // The child to kill after the next create of a kind ("note", or a part of a file's name).
    qint64 victim = 0;
    const char* creating = nullptr;
    crm.afterStore([&](const FakeHubSpot::Stored& stored) -> std::optional<Answer> {
        std::unique_lock<std::mutex> held(lock);
        const bool hit = creating
            && (QLatin1String(creating) == QLatin1String("note") ? stored.kind == QLatin1String("note")
                                                                 : stored.name.contains(QLatin1String(creating)));
        if (!hit)
            return std::nullopt;
        changed.wait(held, [&] { return victim != 0; }); // known as soon as the child has started
        creating = nullptr;
        ::kill(static_cast<pid_t>(victim), SIGKILL);
        return Answer::dropped(); // nobody is left to hear it
    });
    const auto unhook = qScopeGuard([this] { crm.afterStore({}); });

    const QString leftover = QDir(folder).filePath(QStringLiteral("queue.json.k3XvQ9"));
    int kills = 0;
    const auto run = [&](const QString& killAtSave, const char* create, const std::string& what) {
        SCOPED_TRACE(what);
        QProcess child;
        {
            std::lock_guard<std::mutex> held(lock);
            creating = create;
        }
        start(child, false, killAtSave);
        {
            std::lock_guard<std::mutex> held(lock);
            victim = child.processId();
        }
        changed.notify_all();
        ASSERT_TRUE(child.waitForFinished(-1));
        {
            std::lock_guard<std::mutex> held(lock);
            victim = 0;
            creating = nullptr;
        }
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit)
            << "the child was not killed there: " << child.readAllStandardOutput().toStdString();
        ++kills;
        const bool leftBehind = QFile::exists(leftover);
        EXPECT_EQ(leftBehind, killAtSave.endsWith(QLatin1String("leftover")));
        // The rep tries again whatever the kills made fail, as a rep would; opening the queue also
        // takes the dead child's lock and clears what its write left behind.
        SessionQueue queue(folder);
        EXPECT_FALSE(queue.refusal());
        EXPECT_FALSE(QFile::exists(leftover));
        queue.recoverInterrupted();
        for (const QueuedSession& session : queue.all()) {
            if (session.state == QueuedSession::State::failed || session.attempts >= 2)
                queue.retry(session.id);
        }
    };
    const QStringList withLeftover { "claimed", "audioStarted", "filed" };
    for (const QueuedSession& visit : { first, second }) {
        const QString id = visit.id.toString(QUuid::WithoutBraces).toUpper();
        for (const QString& point : savePoints) {
            if (point == QLatin1String("checkedIn") && visit.dealID)
                continue; // a visit queued with its deal is not checked in again
            QStringList phases { "before" };
            if (withLeftover.contains(point))
                phases << "leftover";
            phases << "after";
            for (const QString& phase : phases) {
                run(id + u' ' + point + u' ' + phase, nullptr, (point + u' ' + phase).toStdString());
                if (HasFatalFailure())
                    return;
            }
            // With the create's mark on disk, the CRM stores the create and the child dies unanswered.
            const char* create = point == QLatin1String("audioStarted") ? "-trimmed-"
                : point == QLatin1String("transcriptStarted")           ? "-transcript-"
                : point == QLatin1String("noteStarted")                 ? "note"
                                                                        : nullptr;
            if (create) {
                run({}, create, (QStringLiteral("after storing ") + QLatin1String(create)).toStdString());
                if (HasFatalFailure())
                    return;
            }
        }
    }

    QProcess last;
    start(last, false);
    ASSERT_TRUE(last.waitForFinished(-1));
    ASSERT_EQ(last.exitStatus(), QProcess::NormalExit);

    int duplicates = 0;
    const std::vector<FakeHubSpot::Stored> stored = crm.stored();
    const auto notes = crm.requests("POST", FakeHubSpot::notes);
    SessionQueue queue(folder);
    for (const QueuedSession& visit : queue.all()) {
        SCOPED_TRACE(visit.recordingURL.fileName().toStdString());
        EXPECT_EQ(visit.state, QueuedSession::State::filed) << visit.detail.value_or("-").toStdString();
        const QString base = QFileInfo(visit.recordingURL.toLocalFile()).completeBaseName();
        std::map<QString, int> files;
        int notesOfVisit = 0;
        for (const FakeHubSpot::Stored& s : stored) {
            if (s.kind == QLatin1String("file") && s.name.startsWith(base + u'-'))
                ++files[s.name.section(u'-', 1, 1)];
            if (s.kind == QLatin1String("note") && s.body.contains(SessionProcessor::noteMark(visit.id))) {
                ++notesOfVisit;
                EXPECT_EQ(s.id, visit.filing.noteID);
            }
        }
        EXPECT_EQ(files, (std::map<QString, int> { { "transcript", 1 }, { "trimmed", 1 } }));
        EXPECT_EQ(notesOfVisit, 1);
        for (const auto& [kind, count] : files)
            duplicates += count - 1;
        duplicates += std::max(notesOfVisit - 1, 0);
        for (const auto& request : notes) {
            const QJsonObject properties = request.json()["properties"].toObject();
            if (properties["hs_note_body"].toString().contains(SessionProcessor::noteMark(visit.id))) {
                EXPECT_EQ(properties["hs_attachment_ids"].toString(),
                    visit.filing.audioFileID.value_or("-") + u';' + visit.filing.transcriptFileID.value_or("-"));
            }
        }
    }
    EXPECT_EQ(queue.all().size(), 2u);
    EXPECT_TRUE(QDir(folder).entryList({ QStringLiteral("queue.json.??????") }, QDir::Files).isEmpty());
    std::cout << "[ crash run ] " << kills << " kills, " << duplicates << " duplicate(s)\n";
    EXPECT_EQ(duplicates, 0);
}

} // namespace
} // namespace kestrove
