// Quitting while a visit is worked on, in a process of the application's own: the window goes at
// once, the process ends within the quit's deadline, holding the data folder to its end, the visit
// waits as it stood, a start right after it gets the visit queue, and the visit files once. And a
// quit whose desk step is still running at the deadline (before the customer, or in the join of
// their stints), or a kill at the desk or once the quit began: the process ends there, and the next
// start queues the customer at the desk once, with the promise, line and car typed for them; and a
// kill while the rep types without a pause, after which the next start files what was kept.

#include "controller_fixture.h"
#include "data_folder_lock.h"
#include "helper_process.h"
#include "shell_test_support.h"
#include "single_instance.h"

#include "fake_hubspot.h"
#include "pipeline/session_queue.h"
#include "support/data_root.h"
#include "wait_until.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ostream>

#include <fcntl.h>
#include <unistd.h>

namespace kestrove {
namespace {

using fakes::FakeHubSpot;

const QString dealID = QStringLiteral("101");

struct QuitCase {
    const char* name;
    const char* role; // the helper's (helper_roles_test.cpp)
    const char* line; // said once the visit is held where the role holds it

    friend void PrintTo(const QuitCase& quit, std::ostream* out) { *out << quit.name; }
};

class QuitProcess : public ::testing::TestWithParam<QuitCase> {
protected:
    // A visit recorded for the deal, waiting in the queue.
    QUuid queueAVisit()
    {
        const std::optional<QueuedSession> visit = test::queueAToneVisit(dealID);
        EXPECT_TRUE(visit);
        return visit ? visit->id : QUuid();
    }

    QString runtime = test::runtimeFolder(test::dataRoot());
};

TEST_P(QuitProcess, EndsWithinTheDeadlineAndTheNextStartFilesTheVisitOnce)
{
    const QuitCase quit = GetParam();
    const QUuid id = queueAVisit();

    test::HelperProcess first(QString::fromLatin1(quit.role), DataRoot::path());
    first.set(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    ASSERT_TRUE(first.start());
    ASSERT_TRUE(first.waitForLine(QString::fromLatin1(quit.line), std::chrono::minutes(2)));
    ::kill(pid_t(first.process().processId()), SIGTERM);
    // The window goes while the visit is still held: the rep is asked nothing more.
    EXPECT_TRUE(first.waitForLine(QStringLiteral("window gone while working"), std::chrono::minutes(1)));
    // The helper's quit deadline is a few seconds; a process kept by its work never ends.
    EXPECT_EQ(first.waitForExit(std::chrono::minutes(1)), 0);

    // Back to waiting as it stood when it was claimed, whatever the quit could not stop in time:
    // the attempt the quit cut short is not the visit's.
    const std::vector<QueuedSession> left = SessionQueue(DataRoot::path()).onDisk();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].state, QueuedSession::State::waiting) << left[0].detail.value_or("-").toStdString();
    EXPECT_EQ(left[0].attempts, 0);
    EXPECT_EQ(left[0].detail, std::nullopt);

    // The next start: the instance's socket, the data folder and the queue are its own.
    SingleInstance instance(QDir(runtime).filePath(QStringLiteral("com.kestrove.Kestrove.socket")));
    ASSERT_EQ(instance.claim({}), SingleInstance::Outcome::first) << instance.problem().toStdString();
    DataFolderLock folder;
    ASSERT_TRUE(folder.take()) << folder.problem().toStdString();
    test::ControllerFixture fixture;
    fixture.keychain->put("hubspot-token", "pat-1");
    fixture.hubspot.putDeal(dealID, { { "dealname", "Jo Smith" }, { "hs_is_closed", "false" } });
    fixture.hearAVisit();
    SessionViewModel& session = fixture.make();
    EXPECT_EQ(session.queueStore().refusal(), std::nullopt);
    ASSERT_TRUE(test::waitUntil(
        [&] {
            const std::vector<QueuedSession> visits = session.queueStore().all();
            return visits.size() == 1 && visits[0].isFinished();
        },
        std::chrono::minutes(3)));
    EXPECT_EQ(session.queueStore().all().front().id, id);
    EXPECT_EQ(session.queueStore().all().front().state, QueuedSession::State::filed);
    EXPECT_EQ(fixture.hubspot.count("POST", FakeHubSpot::notes), 1);
}

INSTANTIATE_TEST_SUITE_P(HeldWork, QuitProcess,
    ::testing::Values(
        // Stopped by the quit.
        QuitCase { "TranscriptionStopped", "application", "transcribing" },
        // Deaf to it: the process ends at the deadline without letting go of the folder.
        QuitCase { "TranscriptionDeafToTheStop", "application-deaf", "transcribing" },
        // Waiting on this thread for what never comes by the deadline: nothing may resume the road
        // once the folder could be let go.
        QuitCase { "UploadNeverAnswered", "application-upload", "uploading" },
        QuitCase { "TokenNeverLent", "application-borrow", "borrowing" }),
    [](const ::testing::TestParamInfo<QuitCase>& info) { return std::string(info.param.name); });

struct DeskQuitCase {
    const char* name;
    const char* role; // the helper's (helper_roles_test.cpp)
    const char* line; // said once the quit is held where the role holds it

    friend void PrintTo(const DeskQuitCase& quit, std::ostream* out) { *out << quit.name; }
};

// A later start on the data folder, until every visit in its queue has finished and `count` filed
// with a note each; then it quits. Gives the queue it left on disk.
std::vector<QueuedSession> startAgainUntilFiled(const QString& runtime, int count)
{
    test::HelperProcess next(QStringLiteral("application-reopened"), DataRoot::path());
    next.set(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    EXPECT_TRUE(next.start());
    EXPECT_TRUE(next.waitForLine(QStringLiteral("finished %1, filed %1, notes %1").arg(count), std::chrono::minutes(3)))
        << next.linesStartingWith("finished").join(u'\n').toStdString();
    ::kill(pid_t(next.process().processId()), SIGTERM);
    EXPECT_EQ(next.waitForExit(std::chrono::minutes(1)), 0);
    return SessionQueue(DataRoot::path()).onDisk();
}

// The customer's visit as the helpers' customer at the desk leaves it, filed on their deal with
// what was typed for them.
void expectTheCustomersVisit(const QueuedSession& visit)
{
    EXPECT_EQ(visit.dealID, dealID);
    EXPECT_EQ(visit.salesPromise, QStringLiteral("Full tank"));
    EXPECT_EQ(visit.worksheet, (std::vector<QueuedSession::WorksheetLine> { { "Full tank", 80, false } }));
    EXPECT_EQ(visit.builtVehicle, QStringLiteral("2019 Toyota Hilux SR5"));
    EXPECT_EQ(visit.state, QueuedSession::State::filed);
}

class QuitAtTheDesk : public ::testing::TestWithParam<DeskQuitCase> { };

TEST_P(QuitAtTheDesk, HeldPastTheDeadlineTheProcessEndsAndTheNextStartQueuesTheCustomerOnce)
{
    const DeskQuitCase quit = GetParam();
    const QString runtime = test::runtimeFolder(test::dataRoot());
    // A visit waiting in the queue, for deal 101.
    const std::optional<QueuedSession> waiting = test::queueAToneVisit(dealID);
    ASSERT_TRUE(waiting);

    // The process transcribes that visit, with a customer at the desk recorded in two stints.
    test::HelperProcess first(QString::fromLatin1(quit.role), DataRoot::path());
    first.set(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    ASSERT_TRUE(first.start());
    ASSERT_TRUE(first.waitForLine(QStringLiteral("transcribing"), std::chrono::minutes(2)));
    ASSERT_TRUE(first.waitForLine(QStringLiteral("at the desk"), std::chrono::minutes(2)));
    ::kill(pid_t(first.process().processId()), SIGTERM);
    // Its quit's customer step never ends: the deadline ends the process without it.
    ASSERT_TRUE(first.waitForLine(QString::fromLatin1(quit.line), std::chrono::minutes(1)));
    EXPECT_EQ(first.waitForExit(std::chrono::minutes(1)), 0);
    // As a kill would: the run never returned, so the folder was never let go.
    EXPECT_TRUE(first.linesStartingWith("ended").isEmpty());
    const std::vector<QueuedSession> left = SessionQueue(DataRoot::path()).onDisk();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].state, QueuedSession::State::waiting);
    EXPECT_EQ(left[0].attempts, 0);

    // The next start queues the customer from the desk's record, and files both visits once.
    const std::vector<QueuedSession> visits = startAgainUntilFiled(runtime, 2);
    ASSERT_EQ(visits.size(), 2u);
    EXPECT_EQ(visits[0].id, waiting->id);
    // The customer's visit, once, joined from both stints, on the deal they were checked in on,
    // with what was typed for them.
    ASSERT_TRUE(visits[1].sourceRecordings);
    EXPECT_EQ(visits[1].sourceRecordings->size(), 2u);
    expectTheCustomersVisit(visits[1]);
    EXPECT_EQ(visits[0].state, QueuedSession::State::filed);
}

INSTANTIATE_TEST_SUITE_P(HeldStep, QuitAtTheDesk,
    ::testing::Values(
        // Before it reached the customer: what was typed went on disk as the quit began.
        DeskQuitCase { "BeforeFinishing", "application-at-desk", "finishing" },
        // The customer finished and the build cleared for the next, their stints' join unfinished.
        DeskQuitCase { "InTheJoin", "application-at-desk-joining", "joining" }),
    [](const ::testing::TestParamInfo<DeskQuitCase>& info) { return std::string(info.param.name); });

struct DeskKillCase {
    const char* name;
    const char* role; // the helper's (helper_roles_test.cpp)
    bool quits; // killed once its quit is held before the customers' step

    friend void PrintTo(const DeskKillCase& kill, std::ostream* out) { *out << kill.name; }
};

class KilledWithACustomerAtTheDesk : public ::testing::TestWithParam<DeskKillCase> {
protected:
    // The desk's record on disk keeps the promise, line and car typed for its customer.
    static bool keptOnDisk()
    {
        const QJsonArray customers
            = QJsonDocument::fromJson(test::readFile(DataRoot::file(QStringLiteral("desk.json")))).array();
        return std::any_of(customers.begin(), customers.end(), [](const QJsonValue& customer) {
            const QJsonObject visit = customer.toObject().value(QStringLiteral("visit")).toObject();
            return visit.value(QStringLiteral("salesPromise")) == QStringLiteral("Full tank")
                && !visit.value(QStringLiteral("worksheet")).toArray().isEmpty()
                && visit.value(QStringLiteral("builtVehicle")) == QStringLiteral("2019 Toyota Hilux SR5");
        });
    }
};

TEST_P(KilledWithACustomerAtTheDesk, TheNextStartFilesTheVisitOnceWithThePromiseLineAndCarTypedForIt)
{
    const DeskKillCase kill = GetParam();
    const QString runtime = test::runtimeFolder(test::dataRoot());

    test::HelperProcess first(QString::fromLatin1(kill.role), DataRoot::path());
    first.set(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    ASSERT_TRUE(first.start());
    ASSERT_TRUE(first.waitForLine(QStringLiteral("at the desk"), std::chrono::minutes(2)));
    if (kill.quits) {
        // Between the request and the customers' step, where a quit spends a moment.
        ::kill(pid_t(first.process().processId()), SIGTERM);
        ASSERT_TRUE(first.waitForLine(QStringLiteral("finishing"), std::chrono::minutes(1)));
    } else {
        ASSERT_TRUE(test::waitUntil(keptOnDisk, std::chrono::minutes(1)))
            << test::readFile(DataRoot::file(QStringLiteral("desk.json"))).toStdString();
    }
    first.kill();

    const std::vector<QueuedSession> visits = startAgainUntilFiled(runtime, 1);
    ASSERT_EQ(visits.size(), 1u);
    expectTheCustomersVisit(visits[0]);
}

INSTANTIATE_TEST_SUITE_P(KilledBy, KilledWithACustomerAtTheDesk,
    ::testing::Values(
        // What was typed is on disk a moment after it was typed.
        DeskKillCase { "KillAtTheDesk", "application-at-desk-typing", false },
        // What was typed went on disk only as the quit began.
        DeskKillCase { "KillOnceTheQuitBegan", "application-at-desk", true }),
    [](const ::testing::TestParamInfo<DeskKillCase>& info) { return std::string(info.param.name); });

// The promise the desk's record on disk keeps for its customer; empty when none.
QString promiseOnDisk()
{
    const QJsonArray customers
        = QJsonDocument::fromJson(test::readFile(DataRoot::file(QStringLiteral("desk.json")))).array();
    for (const QJsonValue& customer : customers) {
        const QString promise = customer.toObject()
                                    .value(QStringLiteral("visit"))
                                    .toObject()
                                    .value(QStringLiteral("salesPromise"))
                                    .toString();
        if (!promise.isEmpty())
            return promise;
    }
    return QString();
}

// The rep types a promise key by key without a pause, and the run is killed while they type: what
// they typed is kept as they go on, and the next start files the visit once with it.
TEST(KilledWhileTyping, TheNextStartFilesTheVisitOnceWithThePromiseAsItWasKept)
{
    const QString runtime = test::runtimeFolder(test::dataRoot());
    test::HelperProcess first(QStringLiteral("application-at-desk-typing-on"), DataRoot::path());
    first.set(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    ASSERT_TRUE(first.start());
    ASSERT_TRUE(first.waitForLine(QStringLiteral("typing"), std::chrono::minutes(2)));
    // Several seconds of typing (a key every 50 ms), on disk while the keys still come.
    constexpr qsizetype several = 60;
    ASSERT_TRUE(test::waitUntil([] { return promiseOnDisk().size() >= several; }, std::chrono::minutes(1)))
        << test::readFile(DataRoot::file(QStringLiteral("desk.json"))).toStdString();
    first.kill();

    const std::vector<QueuedSession> visits = startAgainUntilFiled(runtime, 1);
    ASSERT_EQ(visits.size(), 1u);
    const QString promise = visits[0].salesPromise.value_or(QString());
    EXPECT_GE(promise.size(), several);
    EXPECT_TRUE(test::promiseTypedOn(promise.size() + 1).startsWith(promise)) << promise.toStdString();
    EXPECT_EQ(visits[0].worksheet, (std::vector<QueuedSession::WorksheetLine> { { "Full tank", 80, false } }));
    EXPECT_EQ(visits[0].builtVehicle, QStringLiteral("2019 Toyota Hilux SR5"));
    EXPECT_EQ(visits[0].state, QueuedSession::State::filed);
}

TEST(QuitWithTheMainThreadHeld, TheProcessEndsAndAStartMeanwhileOpensAndFilesTheVisitOnce)
{
    const QString runtime = test::runtimeFolder(test::dataRoot());
    const std::optional<QueuedSession> waiting = test::queueAToneVisit(dealID);
    ASSERT_TRUE(waiting);

    // The process transcribes the visit; its quit then holds the main thread for good, so that no
    // timer of that thread ever fires again.
    test::HelperProcess first(QStringLiteral("application-held"), DataRoot::path());
    first.set(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    ASSERT_TRUE(first.start());
    ASSERT_TRUE(first.waitForLine(QStringLiteral("transcribing"), std::chrono::minutes(2)));
    ::kill(pid_t(first.process().processId()), SIGTERM);
    ASSERT_TRUE(first.waitForLine(QStringLiteral("holding"), std::chrono::minutes(1)));

    // A start meanwhile waits for it: long enough, with a deadline of its own far longer than the
    // helper's, that only the first process's end lets it open.
    test::HelperProcess next(QStringLiteral("application-reopened"), DataRoot::path());
    next.set(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    next.set(QStringLiteral("KESTROVE_SHELL_HELPER_QUIT_DEADLINE"), QStringLiteral("600"));
    ASSERT_TRUE(next.start());

    // Ended as a kill would end it: the run never returned, the folder was never let go.
    EXPECT_EQ(first.waitForExit(std::chrono::minutes(1)), 0);
    EXPECT_TRUE(first.linesStartingWith("ended").isEmpty());
    ASSERT_TRUE(next.waitForLine(QStringLiteral("finished 1, filed 1, notes 1"), std::chrono::minutes(3)))
        << next.linesStartingWith("finished").join(u'\n').toStdString();
    EXPECT_EQ(next.linesStartingWith("taking").size(), 1);
    ::kill(pid_t(next.process().processId()), SIGTERM);
    EXPECT_EQ(next.waitForExit(std::chrono::minutes(1)), 0);

    const std::vector<QueuedSession> visits = SessionQueue(DataRoot::path()).onDisk();
    ASSERT_EQ(visits.size(), 1u);
    EXPECT_EQ(visits[0].id, waiting->id);
    EXPECT_EQ(visits[0].state, QueuedSession::State::filed);
}

// A pipe whose reading end nobody reads.
struct UnreadPipe {
    UnreadPipe() { EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0); }
    ~UnreadPipe()
    {
        ::close(ends[0]);
        ::close(ends[1]);
    }
    UnreadPipe(const UnreadPipe&) = delete;
    UnreadPipe& operator=(const UnreadPipe&) = delete;

    // Fills it to the last byte, through an opening of its own that does not block: the writing
    // end the helper has keeps blocking.
    bool fill() const
    {
        const int own = ::open(
            QByteArray("/proc/self/fd/" + QByteArray::number(ends[1])).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (own < 0)
            return false;
        const QByteArray page(4096, 'x');
        // Whole pages, then single bytes into what is left of the last page.
        for (const qsizetype size : { page.size(), qsizetype(1) }) {
            while (::write(own, page.constData(), size_t(size)) > 0) { }
        }
        const bool full = errno == EAGAIN;
        ::close(own);
        return full;
    }

    int ends[2] = { -1, -1 };
};

TEST(QuitWithTheMainThreadHeld, TheProcessEndsWhileItsStderrIsAFullPipeNobodyReads)
{
    ASSERT_TRUE(test::queueAToneVisit(dealID));
    const UnreadPipe stderrPipe;

    test::HelperProcess first(QStringLiteral("application-held"), DataRoot::path());
    first.set(QStringLiteral("XDG_RUNTIME_DIR"), test::runtimeFolder(test::dataRoot()));
    first.process().setChildProcessModifier([end = stderrPipe.ends[1]] { ::dup2(end, STDERR_FILENO); });
    ASSERT_TRUE(first.start());
    ASSERT_TRUE(first.waitForLine(QStringLiteral("transcribing"), std::chrono::minutes(2)));
    ::kill(pid_t(first.process().processId()), SIGTERM);
    ASSERT_TRUE(first.waitForLine(QStringLiteral("holding"), std::chrono::minutes(1)));
    // The main thread is held for good; stderr then takes nothing more.
    ASSERT_TRUE(stderrPipe.fill());

    // Ended by the quit's bound: the run never returned.
    EXPECT_EQ(first.waitForExit(std::chrono::minutes(1)), 0);
    EXPECT_TRUE(first.linesStartingWith("ended").isEmpty());
}

} // namespace
} // namespace kestrove
