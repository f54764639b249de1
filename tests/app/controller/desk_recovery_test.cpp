// A run killed while recording two customers: the next start queues each visit once, with its own
// stints, and a start after that queues nothing more. The run is this test program again, running
// only KilledAtTheDeskChild; it records from the PulseAudio sine source and says when it is
// recording the second stint of its first customer, and the parent then kills it (SIGKILL).
// Then the record itself: cut short on disk, and not written.

#include "controller_fixture.h"
#include "desk_fixture.h"
#include "step_gate.h"
#include "synthetic_input.h"

#include "audio/aac_writer.h"
#include "audio/customer_bench.h"
#include "audio/desk_record.h"
#include "audio/microphone_input.h"
#include "audio/recording_joiner.h"
#include "audio/session_recorder.h"
#include "pipeline/session_queue.h"
#include "pipeline/session_worker.h"
#include "support/atomic_file.h"
#include "support/data_root.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTimeZone>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <tuple>

#include <unistd.h>

namespace kestrove {
namespace {

using test::ControllerFixture;
using test::DeskTest;

const char* folderVariable = "KESTROVE_DESK_KILL_FOLDER";
const QString dealID = QStringLiteral("4242");

QByteArray sineSource()
{
    return qgetenv("KESTROVE_TEST_SINE_SOURCE");
}

// Seconds of audio the stint holds on disk so far; 0 before its first fragment.
double secondsOnDisk(const QString& stint)
{
    try {
        const int rate = AudioDecoder(stint).sampleRate();
        return rate > 0 ? double(test::decodedFrames(stint)) / rate : 0;
    } catch (const std::exception&) {
        return 0;
    }
}

// The keychain of a rep at the desk, and a worker whose every transcription fails at once: the
// queue keeps what the desk put there.
void atTheDesk(test::ControllerFixture& fixture)
{
    fixture.keychain->put("hubspot-token", "pat-1");
    fixture.keychain->put("rep-name", "Sam Reps");
    fixture.keychain->put("owner-id", "77");
    for (int visit = 0; visit < 10; ++visit)
        fixture.processorSpeech.transcriber->fail(Error(QStringLiteral("Stopped by the test.")));
}

TEST(KilledAtTheDeskChild, RecordsTwoCustomersUntilKilled)
{
    const QString folder = qEnvironmentVariable(folderVariable);
    if (folder.isEmpty())
        GTEST_SKIP() << "runs only as the child of KilledAtTheDesk";
    DataRoot::setPath(folder);
    test::ControllerFixture fixture;
    atTheDesk(fixture);
    const QJsonObject deal { { "dealname", "B8FNSA - Jo Citizen" }, { "hs_is_closed", "false" } };
    fixture.hubspot.script("POST", fakes::FakeHubSpot::dealSearch,
        fakes::FakeHubSpot::searchAnswer({ fakes::FakeHubSpot::record(dealID, deal) }));
    fixture.hubspot.putDeal(dealID, deal);
    fixture.makeInput = [] { return std::make_unique<MicrophoneInput>(sineSource()); };
    SessionViewModel& session = fixture.make();
    test::ControllerFixture::settle();
    const auto recorded = [&](double seconds) {
        const QString stint = session.recorder().currentURL();
        return test::ControllerFixture::waitUntil([&] { return secondsOnDisk(stint) >= seconds; });
    };

    // The first customer, checked in on a deal; the second walks up; the first comes back.
    ASSERT_TRUE(session.addCustomer(QStringLiteral("b8fnsa"), false));
    const QUuid first = session.bench().currentID();
    ASSERT_TRUE(test::ControllerFixture::waitUntil([&] { return session.bench().customers().front().deal.has_value(); }));
    ASSERT_TRUE(recorded(0.5));
    ASSERT_TRUE(session.addCustomer(QString(), true));
    ASSERT_TRUE(recorded(0.5));
    session.switchTo(first);
    ASSERT_TRUE(recorded(1));
    std::fputs("recording\n", stdout);
    std::fflush(stdout);
    char byte = 0;
    while (::read(STDIN_FILENO, &byte, 1) > 0) {
    }
    std::_Exit(3);
}

class KilledAtTheDesk : public ::testing::Test {
protected:
    test::ControllerFixture fixture;
    QString recordFile = QDir(test::dataRoot()).filePath(QStringLiteral("desk.json"));

    void SetUp() override
    {
        if (sineSource().isEmpty())
            GTEST_SKIP() << "needs the PulseAudio server with a sine source that scripts/test starts";
        atTheDesk(fixture);
    }

    // Kills a run of the child once it is recording.
    void killWhileRecording()
    {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(folderVariable), test::dataRoot());
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
            { QStringLiteral("--gtest_filter=KilledAtTheDeskChild.RecordsTwoCustomersUntilKilled") });
        ASSERT_TRUE(child.waitForStarted());
        QByteArray said;
        while (!said.contains("recording\n")) {
            ASSERT_TRUE(child.waitForReadyRead(120000)) << "the child said only: " << said.toStdString();
            said += child.readAllStandardOutput();
        }
        ASSERT_EQ(::kill(static_cast<pid_t>(child.processId()), SIGKILL), 0);
        ASSERT_TRUE(child.waitForFinished());
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    }

    // A start on the folder, until its worker has been woken; gives the queue it left.
    std::vector<QueuedSession> start()
    {
        fixture.session.reset();
        SessionViewModel& session = fixture.make();
        bool working = false;
        QObject::connect(&session, &SessionViewModel::working, [&] { working = true; });
        EXPECT_TRUE(test::ControllerFixture::waitUntil([&] { return working; }));
        EXPECT_TRUE(test::ControllerFixture::waitUntil([&] { return !session.worker().isDraining(); }));
        return session.queueStore().all();
    }
};

TEST_F(KilledAtTheDesk, TheNextStartQueuesEachVisitOnceWithItsOwnStints)
{
    killWhileRecording();
    const QByteArray atTheKill = test::readFile(recordFile);
    const QList<ActiveCustomer> left = DeskRecord(recordFile).leftOver();
    ASSERT_EQ(left.size(), 2) << atTheKill.toStdString();
    const ActiveCustomer& first = left[0];
    const ActiveCustomer& second = left[1];
    ASSERT_EQ(first.recordings.size(), 2);
    ASSERT_EQ(second.recordings.size(), 1);
    ASSERT_TRUE(first.deal);

    std::vector<QueuedSession> queued = start();
    ASSERT_EQ(queued.size(), 2);
    const QueuedSession& firstVisit = queued[0];
    EXPECT_EQ(firstVisit.dealID, dealID);
    EXPECT_EQ(firstVisit.typedReference, QStringLiteral("b8fnsa"));
    EXPECT_EQ(firstVisit.recordedAt, first.startedAt);
    EXPECT_EQ(firstVisit.salesAssociate, QStringLiteral("Sam Reps"));
    EXPECT_EQ(firstVisit.sourceRecordings,
        (std::vector<QUrl> { QUrl::fromLocalFile(first.recordings[0]), QUrl::fromLocalFile(first.recordings[1]) }));
    EXPECT_NE(firstVisit.detail, SessionViewModel::partlyJoined);
    // The joined visit holds both stints, the one cut short by the kill as far as it was written.
    const QString joined = firstVisit.recordingURL.toLocalFile();
    EXPECT_EQ(QFileInfo(joined).fileName(),
        QStringLiteral("visit-%1.m4a").arg(first.id.toString(QUuid::WithoutBraces).toUpper()));
    const qint64 stintFrames = test::decodedFrames(first.recordings[0]) + test::decodedFrames(first.recordings[1]);
    EXPECT_GT(test::decodedFrames(first.recordings[1]), 0);
    EXPECT_NEAR(double(test::decodedFrames(joined)), double(stintFrames), 2048);

    const QueuedSession& secondVisit = queued[1];
    EXPECT_EQ(secondVisit.dealID, std::nullopt);
    EXPECT_EQ(secondVisit.typedReference, std::nullopt);
    EXPECT_EQ(secondVisit.recordingURL, QUrl::fromLocalFile(second.recordings[0]));
    EXPECT_EQ(secondVisit.sourceRecordings, std::nullopt);
    EXPECT_TRUE(DeskRecord(recordFile).leftOver().isEmpty());

    // Killed again between the queue's write and the record's: the queue has them already.
    ASSERT_TRUE(AtomicFile::write(recordFile, atTheKill));
    std::vector<QueuedSession> again = start();
    ASSERT_EQ(again.size(), 2);
    EXPECT_EQ(again[0].id, firstVisit.id);
    EXPECT_EQ(again[1].id, secondVisit.id);
    EXPECT_TRUE(DeskRecord(recordFile).leftOver().isEmpty());
}

// A customer finished at the quit, their stints' join held (past the quit's deadline, or until a
// kill): what the disk holds at each step of the finishing is what the next start finds, and it
// queues the visit once, with everything the rep typed for it.
class FinishingCutShort : public test::DeskTest {
protected:
    test::StepGate joining;
    int joins = 0;

    static QCoro::Task<QString> heldJoin(test::StepGate* gate, int* joins, QStringList stints, QString target)
    {
        ++*joins;
        co_await gate->passed();
        co_return co_await RecordingJoiner::join(std::move(stints), std::move(target));
    }

    void beforeMake() override
    {
        fixture.join = [this](QStringList stints, QString target) {
            return heldJoin(&joining, &joins, std::move(stints), std::move(target));
        };
    }

    // What a kill leaves: the desk's record and the queue as they stand.
    struct OnDisk {
        QByteArray desk;
        QByteArray queue;
    };
    QString queueFile() const { return QDir(test::dataRoot()).filePath(QStringLiteral("queue.json")); }
    OnDisk onDisk() const { return { test::readFile(recordFile()), test::readFile(queueFile()) }; }
    static QString recordFile() { return QDir(test::dataRoot()).filePath(QStringLiteral("desk.json")); }

    // A customer at the desk on reference "abc123", recorded in two stints and recording still.
    QUuid seatInTwoStints()
    {
        EXPECT_TRUE(session->addCustomer(QStringLiteral("abc123"), false));
        const QUuid id = bench().currentID();
        speak(4);
        session->togglePause();
        session->togglePause();
        speak(4);
        return id;
    }

    // The run ends: it lets go of the queue once its worker has, and what its desk's record handed
    // to the disk lands.
    void endRun()
    {
        fixture.processorSpeech.transcriber->release();
        EXPECT_TRUE(ControllerFixture::waitUntil([&] { return !session->worker().isDraining(); }));
        // What it has posted to itself runs first: the quit's wait for the visit it queued ends.
        test::ControllerFixture::settle();
        fixture.session.reset();
        session = nullptr;
    }

    // The next start on what the kill left, until the desk's record is empty again.
    std::vector<QueuedSession> startOn(const OnDisk& left)
    {
        if (session)
            endRun();
        EXPECT_TRUE(AtomicFile::write(recordFile(), left.desk));
        if (left.queue.isEmpty())
            QFile::remove(queueFile());
        else
            EXPECT_TRUE(AtomicFile::write(queueFile(), left.queue));
        joining.release();
        session = &fixture.make();
        EXPECT_TRUE(ControllerFixture::waitUntil([&] { return DeskRecord(recordFile()).leftOver().isEmpty(); }))
            << test::readFile(recordFile()).toStdString();
        test::ControllerFixture::settle();
        return session->queueStore().all();
    }
};

// The car the rep builds a deal on.
HubSpotDeal hilux()
{
    return HubSpotDeal("202", "EF34GH - Di Ray", std::nullopt, std::nullopt, false, std::nullopt,
        HubSpotDeal::Vehicle(QStringLiteral("Toyota"), QStringLiteral("Hilux SR5"), QStringLiteral("2019"),
            std::nullopt, std::nullopt, std::nullopt, std::nullopt),
        std::nullopt);
}

TEST_F(FinishingCutShort, TheNextStartQueuesTheVisitOnceWithItsPromiseLinesAndCar)
{
    BuildState& build = *session->build();
    const QUuid id = seatInTwoStints();
    build.setSalesPromise(QStringLiteral(" Full tank \n"));
    build.setWorksheetAmount(2, 80);
    build.setBuilderDeal(hilux());

    // The quit finishes the customer, and its deadline passes while the stints are joined.
    session->finishAll();
    ASSERT_TRUE(ControllerFixture::waitUntil([&] { return joins == 1; }));
    EXPECT_EQ(build.salesPromise(), "") << "the build is the next customer's";
    const OnDisk inTheJoin = onDisk();
    ASSERT_TRUE(queued().empty());
    // Let go, the visit is queued; a kill before the desk's record lets the customer go.
    joining.release();
    ASSERT_TRUE(queuedCount(1));
    const QueuedSession finished = queued().front();
    const OnDisk queuedNotForgotten { inTheJoin.desk, onDisk().queue };

    const std::vector<QueuedSession::WorksheetLine> agreed { { "Full tank", 80, false } };
    for (const auto& [name, left] : { std::pair { "killed in the join", inTheJoin },
             std::pair { "killed once queued", queuedNotForgotten } }) {
        SCOPED_TRACE(name);
        const std::vector<QueuedSession> visits = startOn(left);
        ASSERT_EQ(visits.size(), 1u);
        const QueuedSession& visit = visits.front();
        EXPECT_EQ(visit.id, finished.id);
        EXPECT_EQ(visit.salesPromise, "Full tank");
        EXPECT_EQ(visit.worksheet, agreed);
        EXPECT_EQ(visit.builtVehicle, "2019 Toyota Hilux SR5");
        EXPECT_EQ(visit.typedReference, "abc123");
        ASSERT_TRUE(visit.sourceRecordings);
        EXPECT_EQ(visit.sourceRecordings->size(), 2u);
        EXPECT_EQ(QFileInfo(visit.recordingURL.toLocalFile()).fileName(),
            QStringLiteral("visit-%1.m4a").arg(id.toString(QUuid::WithoutBraces).toUpper()));
    }
}

// A run cut short while the customers are still at the desk (a kill, a crash, power lost, or the
// moment between the quit's request and its finishing of them): what the rep typed for each is on
// disk, and the next start queues each visit once with it.
class CutShortAtTheDesk : public FinishingCutShort {
protected:
    QTimer& typedKeeper() const
    {
        QTimer* timer = session->findChild<QTimer*>(QStringLiteral("keepWhatIsTyped"));
        EXPECT_TRUE(timer);
        return *timer;
    }

    // What the desk's record on disk keeps for the customer.
    static std::optional<QueuedSession> keptOnDisk(const QUuid& customer)
    {
        const std::optional<QJsonObject> kept = DeskRecord(recordFile()).visit(customer);
        return kept ? std::optional(QueuedSession::fromJson(*kept)) : std::nullopt;
    }

    static QueuedSession only(const std::vector<QueuedSession>& visits, const std::optional<QString>& reference)
    {
        const auto found = std::find_if(visits.begin(), visits.end(),
            [&](const QueuedSession& visit) { return visit.typedReference == reference; });
        EXPECT_EQ(std::count_if(visits.begin(), visits.end(),
                      [&](const QueuedSession& visit) { return visit.typedReference == reference; }),
            1);
        return found == visits.end() ? QueuedSession() : *found;
    }
};

TEST_F(CutShortAtTheDesk, TheNextStartQueuesTheVisitOnceWithThePromiseLinesAndCarTypedForIt)
{
    BuildState& build = *session->build();
    const QUuid id = seatInTwoStints();
    ControllerFixture::settle();
    QTimer& keeper = typedKeeper();
    build.setSalesPromise(QStringLiteral(" Full tank \n"));
    build.setWorksheetAmount(2, 80);
    build.setBuilderDeal(hilux(), id);
    // Not at every key: a moment after the first.
    EXPECT_EQ(keptOnDisk(id), std::nullopt);
    ASSERT_TRUE(keeper.isActive());
    EXPECT_LE(keeper.intervalAsDuration(), std::chrono::seconds(2));
    QMetaObject::invokeMethod(&keeper, "timeout");
    ASSERT_TRUE(ControllerFixture::waitUntil([&] { return keptOnDisk(id).has_value(); }));
    const OnDisk atTheDesk = onDisk();
    // Typed on, and the quit asked for before the keep was due: the quit keeps it as it begins.
    build.setSalesPromise(QStringLiteral("Full tank, tint"));
    ASSERT_TRUE(keeper.isActive());
    session->keepWhatIsTyped();
    const OnDisk quitBegun = onDisk();

    const std::vector<QueuedSession::WorksheetLine> agreed { { "Full tank", 80, false } };
    std::optional<QUuid> visitID;
    for (const auto& [name, left, promise] : { std::tuple { "killed at the desk", atTheDesk, "Full tank" },
             std::tuple { "killed once the quit began", quitBegun, "Full tank, tint" } }) {
        SCOPED_TRACE(name);
        const std::vector<QueuedSession> visits = startOn(left);
        ASSERT_EQ(visits.size(), 1u);
        const QueuedSession& visit = visits.front();
        EXPECT_EQ(visit.salesPromise, QString::fromLatin1(promise));
        EXPECT_EQ(visit.worksheet, agreed);
        EXPECT_EQ(visit.builtVehicle, "2019 Toyota Hilux SR5");
        EXPECT_EQ(visit.typedReference, "abc123");
        EXPECT_EQ(visit.salesAssociate, "Sam Reps");
        ASSERT_TRUE(visit.sourceRecordings);
        EXPECT_EQ(visit.sourceRecordings->size(), 2u);
        // One visit, whenever it was cut short.
        EXPECT_EQ(visit.id, visitID.value_or(visit.id));
        visitID = visit.id;
    }
}

TEST_F(CutShortAtTheDesk, WhatIsTypedStaysWithTheCustomerItWasTypedForAndLeavesWithThem)
{
    BuildState& build = *session->build();
    ASSERT_TRUE(session->addCustomer(QStringLiteral("abc123"), false));
    const QUuid first = bench().currentID();
    speak(4);
    ASSERT_TRUE(session->addCustomer(QString(), true));
    const QUuid second = bench().currentID();
    speak(4);
    session->switchTo(first);
    speak(4);
    ControllerFixture::settle();
    QTimer& keeper = typedKeeper();

    // Typed for the first, who is in hand; the rep turns to the second before the build was still.
    build.setSalesPromise(QStringLiteral("Full tank"));
    build.setWorksheetAmount(2, 80);
    keeper.stop();
    session->switchTo(second);
    ASSERT_TRUE(ControllerFixture::waitUntil([&] { return keptOnDisk(first).has_value(); }));
    EXPECT_EQ(keptOnDisk(first)->salesPromise, "Full tank");
    EXPECT_EQ(keptOnDisk(second), std::nullopt);
    // A car loaded for the second is the second's alone.
    build.setBuilderDeal(hilux(), second);
    QMetaObject::invokeMethod(&keeper, "timeout");
    ASSERT_TRUE(ControllerFixture::waitUntil([&] { return keptOnDisk(second).has_value(); }));
    EXPECT_EQ(keptOnDisk(second)->builtVehicle, "2019 Toyota Hilux SR5");
    EXPECT_EQ(keptOnDisk(second)->salesPromise, std::nullopt);
    EXPECT_EQ(keptOnDisk(first)->builtVehicle, std::nullopt);

    // The first leaves with the build; nothing of theirs stays on the record once queued.
    session->finish(first);
    joining.release();
    ASSERT_TRUE(queuedCount(1));
    ASSERT_TRUE(ControllerFixture::waitUntil([&] { return DeskRecord(recordFile()).leftOver().size() == 1; }));
    const QueuedSession left = queued().front();
    EXPECT_EQ(left.salesPromise, "Full tank");
    EXPECT_EQ(left.builtVehicle, std::nullopt);
    EXPECT_EQ(keptOnDisk(first), std::nullopt);
    ASSERT_TRUE(keptOnDisk(second));
    EXPECT_EQ(keptOnDisk(second)->salesPromise, std::nullopt);

    // Killed now: the first is queued once, the second with their car and nothing of the first's.
    const std::vector<QueuedSession> visits = startOn(onDisk());
    ASSERT_EQ(visits.size(), 2u);
    const QueuedSession firstVisit = only(visits, QStringLiteral("abc123"));
    EXPECT_EQ(firstVisit.id, left.id);
    EXPECT_EQ(firstVisit.salesPromise, "Full tank");
    const QueuedSession secondVisit = only(visits, std::nullopt);
    EXPECT_EQ(secondVisit.builtVehicle, "2019 Toyota Hilux SR5");
    EXPECT_EQ(secondVisit.salesPromise, std::nullopt);
    EXPECT_EQ(secondVisit.worksheet, std::nullopt);
}

// The rep types a promise key by key without a pause for several seconds, and the run is killed
// right after the last key: all of it but the last second is kept, and the next start queues the
// visit with it.
TEST_F(CutShortAtTheDesk, APromiseTypedWithoutAPauseIsKeptButForItsLastSecond)
{
    BuildState& build = *session->build();
    seatInTwoStints();
    ControllerFixture::settle();
    QTimer& keeper = typedKeeper();
    const QString promise = QStringLiteral("Full tank, tinted windows and a service before pickup. ").repeated(40);
    // A key at a time, the event loop turning after each as it does for a rep, for several seconds;
    // when each was typed, on the clock the controller's timers keep.
    QElapsedTimer clock;
    clock.start();
    std::vector<qint64> typedAt;
    while (clock.elapsed() < 4000) {
        ASSERT_LT(qsizetype(typedAt.size()), promise.size());
        build.setSalesPromise(promise.left(qsizetype(typedAt.size()) + 1));
        typedAt.push_back(clock.elapsed());
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        QCoreApplication::processEvents();
    }
    // Killed after the last key, with no keep that was due left undone; what the run handed to the
    // disk has landed by then (how long a disk takes is the machine's).
    for (int turn = 0; keeper.isActive() && keeper.remainingTime() == 0; ++turn) {
        ASSERT_LT(turn, 1000) << "a keep that is due never runs";
        QCoreApplication::processEvents();
    }
    keeper.stop();
    endRun();
    const OnDisk killed = onDisk();

    // Every key typed more than a second (and the timer's leeway of 5%) before the last is kept.
    const qint64 lastSecond = typedAt.back() - 1050;
    const auto before = std::count_if(typedAt.begin(), typedAt.end(), [&](qint64 at) { return at < lastSecond; });
    ASSERT_GT(before, 0);
    const std::vector<QueuedSession> visits = startOn(killed);
    ASSERT_EQ(visits.size(), 1u);
    const QString kept = visits.front().salesPromise.value_or(QString());
    EXPECT_TRUE(promise.startsWith(kept)) << kept.toStdString();
    EXPECT_GE(kept.size(), promise.left(before).trimmed().size())
        << before << " of " << typedAt.size() << " keys typed over " << typedAt.back() << " ms";
}

QString deskRecordFile()
{
    return QDir(test::dataRoot()).filePath(QStringLiteral("desk.json"));
}

// A start that finds the record of the desk cut short inside its second customer, as a disk fault
// may leave it.
class CutDeskRecord : public test::DeskTest {
protected:
    ActiveCustomer first;
    QByteArray cut;

    // A finished stint of a second of tone.
    static QString stint(const QString& name)
    {
        const QString path = QDir(test::dataRoot()).filePath(QStringLiteral("Recordings/") + name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        AacWriter writer(path, AacWriter::Settings { 48000, 1, 64000, false });
        const std::vector<float> samples = test::sineBuffer(48000, 48000, 0.5);
        writer.writeMono(samples.data(), qint64(samples.size()));
        writer.finish();
        return path;
    }

    void beforeMake() override
    {
        first.id = QUuid::createUuid();
        first.reference = QStringLiteral("b8fnsa");
        first.startedAt = QDateTime(QDate(2025, 3, 1), QTime(4, 5, 6), QTimeZone::utc());
        first.recordings = { stint(QStringLiteral("session-1.m4a")) };
        ActiveCustomer second = first;
        second.id = QUuid::createUuid();
        second.reference.reset();
        second.recordings = { stint(QStringLiteral("session-2.m4a")) };
        const QByteArray whole = QJsonDocument(QJsonArray { first.toJson(), second.toJson() }).toJson();
        cut = whole.left(whole.indexOf("session-2"));
        ASSERT_TRUE(AtomicFile::write(deskRecordFile(), cut));
    }
};

TEST_F(CutDeskRecord, TheFirstCustomersVisitIsQueuedAndTheFileKeptAside)
{
    ASSERT_TRUE(queuedCount(1));
    const QueuedSession visit = queued().front();
    EXPECT_EQ(visit.recordingURL, QUrl::fromLocalFile(first.recordings.front()));
    EXPECT_EQ(visit.typedReference, first.reference);
    EXPECT_EQ(visit.recordedAt, first.startedAt);
    const QStringList aside
        = QDir(test::dataRoot()).entryList({ QStringLiteral("desk.json.unreadable-*") }, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(test::readFile(QDir(test::dataRoot()).filePath(aside.front())), cut);
    EXPECT_EQ(session->desk()->recordProblem(), std::nullopt);
}

TEST_F(DeskTest, ARecordOfTheDeskThatCannotBeWrittenIsSaidUntilAChangeIsWritten)
{
    ASSERT_TRUE(session->addCustomer(QString(), false));
    speak(3);
    EXPECT_EQ(session->desk()->recordProblem(), std::nullopt);
    // A folder in the record's place: no write can replace it.
    QFile::remove(deskRecordFile());
    ASSERT_TRUE(QDir().mkpath(deskRecordFile()));

    ASSERT_TRUE(session->addCustomer(QString(), true));
    ASSERT_TRUE(ControllerFixture::waitUntil([&] { return session->desk()->recordProblem().has_value(); }));
    EXPECT_EQ(session->desk()->recordProblem(), DeskRecord::notSaved);
    speak(3);

    ASSERT_TRUE(QDir(deskRecordFile()).removeRecursively());
    session->switchTo(bench().customers().front().id);
    ASSERT_TRUE(ControllerFixture::waitUntil([&] { return !session->desk()->recordProblem(); }));
    EXPECT_EQ(DeskRecord(deskRecordFile()).leftOver().size(), 2);
}

} // namespace
} // namespace kestrove
