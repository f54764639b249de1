// The filing road when the CRM or the disk lets it down halfway, and when the rep acts on a visit
// while it is being filed.

#include "worker_test_support.h"

#include "pipeline/crm_create.h"
#include "support/atomic_file.h"
#include "wait_until.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>

#include <QScopeGuard>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace kestrove {
namespace {

using fakes::Answer;
using fakes::FakeHubSpot;
using State = QueuedSession::State;

class FilingRoadTest : public test::WorkerTest {
protected:
    // What the CRM stored for a visit: its files by the names of its own, its notes by its mark.
    int filesOf(const QueuedSession& visit, const QString& kind) const
    {
        const QString base = QFileInfo(visit.recordingURL.toLocalFile()).completeBaseName();
        const QString name = base + u'-' + kind;
        int found = 0;
        for (const FakeHubSpot::Stored& stored : crm.stored())
            found += stored.kind == QLatin1String("file") && stored.name.startsWith(name + u'-') ? 1 : 0;
        return found;
    }
    std::vector<FakeHubSpot::Stored> notesOf(const QueuedSession& visit) const
    {
        std::vector<FakeHubSpot::Stored> found;
        for (const FakeHubSpot::Stored& stored : crm.stored()) {
            if (stored.kind == QLatin1String("note") && stored.body.contains(SessionProcessor::noteMark(visit.id)))
                found.push_back(stored);
        }
        return found;
    }
    QString fileID(const QueuedSession& visit, const QString& kind) const
    {
        const QString name = QFileInfo(visit.recordingURL.toLocalFile()).completeBaseName() + u'-' + kind + u'-';
        for (const FakeHubSpot::Stored& stored : crm.stored()) {
            if (stored.kind == QLatin1String("file") && stored.name.startsWith(name))
                return stored.id;
        }
        return {};
    }
    // A sending of one of a visit's creates: "trimmed", "transcript" or "note".
    static bool isCreate(const QString& create, const fakes::RecordedRequest& request)
    {
        if (request.method != "POST")
            return false;
        if (create == QLatin1String("note"))
            return FakeHubSpot::matches(FakeHubSpot::notes, request.rawPath);
        return FakeHubSpot::matches(FakeHubSpot::files, request.rawPath)
            && request.body.contains("-" + create.toLatin1() + "-");
    }

    // Deal 4242, which the recordings name (B8FNSA), and deal 777, which the rep will choose.
    HubSpotDeal twoDeals()
    {
        crmHasDeal();
        crm.putDeal(QStringLiteral("777"), { { "dealname", "ZZ9ZZZ - Kim" }, { "hs_is_closed", "false" } });
        return HubSpotDeal(QStringLiteral("777"), QStringLiteral("ZZ9ZZZ - Kim"), std::nullopt, std::nullopt, false,
            std::nullopt, std::nullopt, std::nullopt);
    }

    // Filed on the deal, as the queue says, with its last note there.
    void expectFiledOn(const QueuedSession& visit, const QString& dealID) const
    {
        const QueuedSession filed = entry(visit.id);
        EXPECT_EQ(filed.state, State::filed);
        EXPECT_EQ(filed.dealID, dealID);
        EXPECT_EQ(filed.filing.settledDealID, dealID);
        const auto notes = notesOf(visit);
        ASSERT_FALSE(notes.empty());
        EXPECT_EQ(notes.back().deals, QStringList { dealID });
        EXPECT_EQ(filed.filing.noteID, notes.back().id);
    }

    // Exactly one audio file, one transcript and one note carrying both, for the visit.
    void expectFiledOnce(const QueuedSession& visit) const
    {
        EXPECT_EQ(filesOf(visit, QStringLiteral("trimmed")), 1);
        EXPECT_EQ(filesOf(visit, QStringLiteral("transcript")), 1);
        const auto notes = notesOf(visit);
        ASSERT_EQ(notes.size(), 1u);
        const auto sent = crm.requests("POST", FakeHubSpot::notes);
        for (const auto& request : sent) {
            const QJsonObject properties = request.json()["properties"].toObject();
            if (properties["hs_note_body"].toString() == notes[0].body) {
                EXPECT_EQ(properties["hs_attachment_ids"].toString(),
                    fileID(visit, QStringLiteral("trimmed")) + u';' + fileID(visit, QStringLiteral("transcript")));
            }
        }
        const QueuedSession now = entry(visit.id);
        EXPECT_EQ(now.state, State::filed) << now.detail.value_or("-").toStdString();
        EXPECT_EQ(now.filing.noteID, notes[0].id);
    }

    // What the CRM does with notes, switched by the test.
    struct NoteFaults {
        std::atomic<bool> unheard = false; // a note sent is dropped before it is stored
        std::atomic<int> unreadable = 0; // the status a read of a deal's notes is answered with instead
    };
    std::shared_ptr<NoteFaults> noteFaults = std::make_shared<NoteFaults>();

    // A visit whose note the CRM stores (or not) without a word back, in a run that cannot read the
    // deal's notes: it is left waiting, neither filed nor failed.
    QueuedSession noteAnswerLost(const QString& name, bool stored,
        std::optional<QueuedSession::Outcome> outcome = QueuedSession::Outcome::deciding,
        const std::optional<QString>& typed = std::nullopt)
    {
        nextStart(name);
        crmHasDeal();
        crm.setGate([faults = noteFaults](const fakes::RecordedRequest& request) -> std::optional<Answer> {
            if (faults->unheard && request.method == "POST" && FakeHubSpot::matches(FakeHubSpot::notes, request.rawPath))
                return Answer::dropped();
            if (faults->unreadable && request.method == "GET"
                && FakeHubSpot::matches(FakeHubSpot::notesOfDeal, request.rawPath))
                return FakeHubSpot::error(faults->unreadable, "Not this time");
            return std::nullopt;
        });
        noteFaults->unheard = !stored;
        noteFaults->unreadable = 500;
        std::atomic<bool> armed = stored;
        crm.afterStore([&](const FakeHubSpot::Stored& created) -> std::optional<Answer> {
            if (created.kind == QLatin1String("note") && armed.exchange(false))
                return Answer::dropped();
            return std::nullopt;
        });
        QueuedSession visit = queueVisit(name);
        if (typed) {
            queue->discard(visit.id);
            visit.typedReference = typed;
            queue->add(visit);
        }
        queue->commit(visit.id, QStringLiteral("Full tank"), std::nullopt, outcome);
        drain();
        crm.afterStore({});
        noteFaults->unheard = false;
        noteFaults->unreadable = 0;
        EXPECT_EQ(notesOf(visit).size(), stored ? 1u : 0u);
        return visit;
    }

    // The next start: a new queue on the folder, and a new worker whose engines would hear the
    // visit again and write it up as `writer` scripts its model.
    void nextStart(const QString& name, const std::function<void(fakes::ScriptedModel&)>& writer = test::scriptNoteWriter)
    {
        worker.reset();
        queue.reset();
        queue = std::make_shared<SessionQueue>(root);
        transcriber = std::make_shared<test::ScriptedTranscriber>();
        transcriber->answerFor(name + QStringLiteral("-trimmed.m4a"), test::visitTranscript());
        model = std::make_shared<fakes::ScriptedModel>();
        writer(*model);
        crm.clearRequests();
        filedReports.clear();
        // A while later: the CRM has had its time to store what it took late.
        clock.advance(CrmCreate::settleTime);
        makeWorker();
    }

    // The archive's one folder and its write-up.
    std::pair<QStringList, QByteArray> archived() const
    {
        const QStringList folders = QDir(archive).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        return { folders, folders.size() == 1 ? test::readFile(QDir(archive).filePath(folders[0] + "/write-up.txt")) : "" };
    }
};

// Every create of the filing road (the recording, the transcript, the note) under each answer the
// CRM may give in a bad moment, whether or not it stored what it answered so, and whether or not
// its look-ups answer meanwhile: never two copies, never given up while the CRM may still take it,
// the latest cause shown while it waits, at most the transport's tries of the create in one
// attempt, no look-up within a minute of a lost answer, and filed once by itself when the CRM
// answers again.
TEST_F(FilingRoadTest, EveryCreateIsMadeOnceWhateverTheCrmAnswers)
{
    crmHasDeal();
    enum class Stored { never, atOnce, late };
    struct Answered {
        const char* name;
        std::optional<Answer> answer; // none: left unanswered until the client gives up
        Stored stored;
        QString cause; // shown once the moment has passed its create
    };
    const QString timedOut = QStringLiteral("Could not reach HubSpot: The request timed out.");
    const QString dropped = QStringLiteral("Could not reach HubSpot: The network connection was lost.");
    const Answered answers[] {
        { "503, nothing stored", FakeHubSpot::busy(503, "1"), Stored::never,
            QStringLiteral("HubSpot returned 503: Service unavailable") },
        { "503, stored", FakeHubSpot::busy(503, "1"), Stored::atOnce, {} },
        { "429", FakeHubSpot::busy(429, "1"), Stored::never,
            QStringLiteral("HubSpot returned 429: You have reached your secondly limit.") },
        { "a time-out, stored late", std::nullopt, Stored::late, timedOut },
        { "a time-out, never stored", std::nullopt, Stored::never, timedOut },
        { "dropped, stored late", Answer::dropped(), Stored::late, dropped },
        { "dropped, never stored", Answer::dropped(), Stored::never, dropped },
        { "500, nothing stored", FakeHubSpot::error(500, "Internal error"), Stored::never,
            QStringLiteral("HubSpot returned 500: Internal error") },
        { "500, stored", FakeHubSpot::error(500, "Internal error"), Stored::atOnce,
            QStringLiteral("HubSpot returned 500: Internal error") },
        { "400", FakeHubSpot::error(400, "Property values were not valid"), Stored::never,
            QStringLiteral("HubSpot returned 400: Property values were not valid") },
        // A gateway that gave up waiting on the CRM, which may store it still.
        { "502, stored late", FakeHubSpot::error(502, "Bad gateway"), Stored::late,
            QStringLiteral("HubSpot returned 502: Bad gateway") },
        { "502, never stored", FakeHubSpot::error(502, "Bad gateway"), Stored::never,
            QStringLiteral("HubSpot returned 502: Bad gateway") },
        { "504, stored late", FakeHubSpot::error(504, "Gateway timeout"), Stored::late,
            QStringLiteral("HubSpot returned 504: Gateway timeout") },
        { "504, never stored", FakeHubSpot::error(504, "Gateway timeout"), Stored::never,
            QStringLiteral("HubSpot returned 504: Gateway timeout") },
    };
    const QString lookUpCause = QStringLiteral("HubSpot returned 500: Not this time");
    const char* creates[] = { "trimmed", "transcript", "note" };

    // What the CRM does while the moment lasts; read by the fake's threads, so it outlives the fake.
    struct Moment {
        QString create; // "trimmed", "transcript" or "note"
        std::optional<Answer> answer;
        Stored stored = Stored::never;
        std::atomic<bool> creating { false }; // its creates are answered so
        std::atomic<bool> lookUpsFail { false };
        std::mutex lock;
        std::condition_variable released;
        bool free = false; // held creates may go
        std::vector<fakes::RecordedRequest> unstored; // creates to store late
        std::vector<qint64> sentAt; // the test clock at each sending of the create
        std::vector<qint64> lookedAt; // at each look-up for it
        bool isCreate(const fakes::RecordedRequest& request) const { return FilingRoadTest::isCreate(create, request); }
        bool isLookUp(const fakes::RecordedRequest& request) const
        {
            if (request.method != "GET")
                return false;
            if (create == QLatin1String("note"))
                return FakeHubSpot::matches(FakeHubSpot::notesOfDeal, request.rawPath);
            return FakeHubSpot::matches(FakeHubSpot::fileSearch, request.rawPath)
                && request.queryValue(QStringLiteral("name")).contains(u'-' + create + u'-');
        }
    };
    bool impatient = false; // the client gives up on a silent CRM soon
    worker.reset();
    makeWorker();
    worker->setClientMaker([this, &impatient](const QString& given) {
        HubSpotClient made = client(given);
        if (impatient)
            made.timeout = std::chrono::seconds(2);
        return made;
    });

    int n = 0;
    for (const char* create : creates) {
        for (const Answered& answered : answers) {
            for (const bool lookUpsFail : { false, true }) {
                SCOPED_TRACE(std::string(create) + ", " + answered.name
                    + (lookUpsFail ? ", its look-ups failing" : ", its look-ups answering"));
                const auto moment = std::make_shared<Moment>();
                moment->create = QLatin1String(create);
                moment->answer = answered.answer;
                moment->stored = answered.stored;
                moment->creating = true;
                moment->lookUpsFail = lookUpsFail;
                const std::atomic<qint64>& now = clock.nowMs;
                crm.setGate([moment, &now](const fakes::RecordedRequest& request) -> std::optional<Answer> {
                    if (moment->isLookUp(request)) {
                        std::lock_guard<std::mutex> held(moment->lock);
                        moment->lookedAt.push_back(now);
                        if (moment->lookUpsFail)
                            return FakeHubSpot::error(500, "Not this time");
                        return std::nullopt;
                    }
                    if (!moment->isCreate(request))
                        return std::nullopt;
                    std::unique_lock<std::mutex> held(moment->lock);
                    moment->sentAt.push_back(now);
                    if (!moment->creating || moment->stored == Stored::atOnce)
                        return std::nullopt;
                    if (moment->stored == Stored::late)
                        moment->unstored.push_back(request);
                    if (moment->answer)
                        return moment->answer;
                    moment->released.wait(held, [&] { return moment->free; });
                    return Answer::dropped();
                });
                crm.afterStore([moment](const FakeHubSpot::Stored& stored) -> std::optional<Answer> {
                    const bool ours = moment->create == QLatin1String("note")
                        ? stored.kind == QLatin1String("note")
                        : stored.name.contains(u'-' + moment->create + u'-');
                    if (ours && moment->creating && moment->stored == Stored::atOnce)
                        return moment->answer;
                    return std::nullopt;
                });
                const auto release = [moment] {
                    std::lock_guard<std::mutex> held(moment->lock);
                    moment->free = true;
                    moment->released.notify_all();
                };
                const auto guard = qScopeGuard(release);
                const auto sendings = [moment] {
                    std::lock_guard<std::mutex> held(moment->lock);
                    return moment->sentAt.size();
                };

                const QueuedSession visit = queueVisit(QStringLiteral("rule-%1").arg(++n));
                statuses.clear();
                filedReports.clear();
                impatient = !answered.answer;
                drain();
                impatient = false;

                // 1. The moment: at most the transport's tries; given up only when refused.
                const auto status = [&](int code) {
                    return answered.answer && !answered.answer->drop && answered.answer->status == code;
                };
                const bool refused = status(400);
                // No answer from the CRM itself: it may store the create late.
                const bool lost = !answered.answer || answered.answer->drop || status(502) || status(504);
                // Only a 503 is looked up behind before it goes again: the CRM may have done it.
                const bool lookedUpInTheTransport = status(503);
                const bool foundAtOnce = lookedUpInTheTransport && answered.stored == Stored::atOnce && !lookUpsFail;
                const QueuedSession during = entry(visit.id);
                EXPECT_LE(sendings(), 5u);
                EXPECT_LE(filesOf(visit, QStringLiteral("trimmed")), 1);
                EXPECT_LE(filesOf(visit, QStringLiteral("transcript")), 1);
                EXPECT_LE(notesOf(visit).size(), 1u);
                if (refused) {
                    EXPECT_EQ(during.state, State::failed);
                } else if (foundAtOnce) {
                    EXPECT_EQ(during.state, State::filed);
                } else {
                    EXPECT_EQ(during.state, State::waiting);
                    EXPECT_EQ(during.attempts, 0);
                    const QString cause = lookUpsFail && lookedUpInTheTransport ? lookUpCause : answered.cause;
                    EXPECT_EQ(during.detail.value_or(QString()), cause);
                    ASSERT_FALSE(statuses.empty());
                    EXPECT_EQ(statuses.back().waitingReasons, QStringList { cause });
                    for (const QueueStatus& status : statuses)
                        EXPECT_EQ(status.failed, 0);
                }

                // 2. The CRM takes creates again. The worker is woken at once, as another visit
                // would wake it; only then does the CRM store what it took late.
                moment->creating = false;
                release();
                worker->wake();
                settle();
                {
                    std::lock_guard<std::mutex> held(moment->lock);
                    for (const fakes::RecordedRequest& request : moment->unstored)
                        crm.storeLate(request);
                }
                const size_t sentInTheMoment = sendings();
                const auto tryAgain = [&] {
                    if (entry(visit.id).state == State::failed) {
                        worker->tryAgain(visit.id);
                        settle();
                    } else if (clock.next()) {
                        settle();
                    }
                };
                if (lookUpsFail && !foundAtOnce && entry(visit.id).state != State::filed) {
                    // Its look-ups still failing, it waits without being sent again, saying why.
                    tryAgain();
                    const QueuedSession waiting = entry(visit.id);
                    EXPECT_EQ(waiting.state, State::waiting);
                    EXPECT_EQ(waiting.detail.value_or(QString()), lookUpCause);
                    EXPECT_EQ(sendings(), sentInTheMoment);
                    moment->lookUpsFail = false;
                }
                // 3. The CRM answers again: filed once, by itself unless the rep had to try again.
                for (int tries = 0; tries < 4 && entry(visit.id).state != State::filed; ++tries)
                    tryAgain();
                expectFiledOnce(visit);
                EXPECT_EQ(filedReports.size(), 1u);
                if (!refused) {
                    for (const QueueStatus& status : statuses)
                        EXPECT_EQ(status.failed, 0);
                }
                // A lost answer is looked for only once the CRM has had a minute to store it late.
                if (lost) {
                    std::lock_guard<std::mutex> held(moment->lock);
                    ASSERT_FALSE(moment->sentAt.empty());
                    for (const qint64 at : moment->lookedAt)
                        EXPECT_GE(at - moment->sentAt.front(), 60000);
                }
                crm.setGate({});
                crm.afterStore({});
                queue->discard(visit.id);
            }
        }
    }
}

// A visit the CRM keeps waiting is tried again by itself after pauses of one, two, four, eight and
// then fifteen minutes, and files once it answers; the next wait starts short again.
TEST_F(FilingRoadTest, AVisitWaitingOnTheCrmIsTriedAgainByItselfAfterGrowingPauses)
{
    crmHasDeal();
    const auto busy = std::make_shared<std::atomic<bool>>(true);
    crm.setGate([busy](const fakes::RecordedRequest& request) -> std::optional<Answer> {
        if (*busy && request.method == "POST" && FakeHubSpot::matches(FakeHubSpot::notes, request.rawPath))
            return FakeHubSpot::busy(429, "1");
        return std::nullopt;
    });
    const QueuedSession first = queueVisit(QStringLiteral("patient"));
    drain();
    EXPECT_EQ(entry(first.id).state, State::waiting);
    using std::chrono::milliseconds;
    using std::chrono::minutes;
    for (int retry = 0; retry < 5; ++retry) {
        ASSERT_TRUE(clock.next());
        settle();
        EXPECT_EQ(entry(first.id).state, State::waiting);
    }
    const std::vector<milliseconds> growing { minutes(1), minutes(2), minutes(4), minutes(8), minutes(15), minutes(15) };
    EXPECT_EQ(clock.pauses, growing);
    EXPECT_EQ(crm.count("POST", FakeHubSpot::notes), 6 * 5);

    *busy = false;
    ASSERT_TRUE(clock.next());
    settle();
    expectFiledOnce(first);
    EXPECT_EQ(filedReports.size(), 1u);
    EXPECT_FALSE(clock.pending());

    *busy = true;
    clock.pauses.clear();
    queueVisit(QStringLiteral("patient-too"));
    drain();
    EXPECT_EQ(clock.pauses, std::vector<milliseconds> { minutes(1) });
    crm.setGate({});
}

// While a visit gives the CRM its minute to store late what it sent, it says why it waits: the
// answer it lost, or none at all when the run ended while the create was on its way. Never
// blank, never an older reason, at the next start too.
TEST_F(FilingRoadTest, AVisitWaitingOutItsMinuteSaysWhyAtTheNextStartToo)
{
    crmHasDeal();
    struct Case {
        const char* name;
        std::optional<Answer> answer; // none: the run ends while the create is on its way
        QString why;
    };
    const Case cases[] {
        { "the run ended while it was sent", std::nullopt, QStringLiteral("Could not reach HubSpot: no response") },
        { "dropped", Answer::dropped(), QStringLiteral("Could not reach HubSpot: The network connection was lost.") },
        { "a gateway's 504", FakeHubSpot::error(504, "Gateway timeout"),
            QStringLiteral("HubSpot returned 504: Gateway timeout") },
    };
    const QString older = QStringLiteral("Deal 70002 is no longer in HubSpot.");
    // Read by the fake's threads, so it outlives the fake.
    struct Hold {
        std::mutex lock;
        std::condition_variable changed;
        bool sending = false; // a create is held on its way
        bool free = false;
        bool answering = true; // creates are answered as the case says; else taken
    };
    int n = 0;
    for (const char* create : { "trimmed", "transcript", "note" }) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(create) + ", " + c.name);
            const auto hold = std::make_shared<Hold>();
            const QString which = QLatin1String(create);
            const std::optional<Answer> answer = c.answer;
            crm.setGate([hold, which, answer](const fakes::RecordedRequest& request) -> std::optional<Answer> {
                if (!isCreate(which, request))
                    return std::nullopt;
                std::unique_lock<std::mutex> held(hold->lock);
                if (!hold->answering)
                    return std::nullopt;
                if (answer)
                    return answer;
                hold->sending = true;
                hold->changed.notify_all();
                hold->changed.wait(held, [&] { return hold->free; });
                return Answer::dropped();
            });
            const auto release = [hold] {
                std::lock_guard<std::mutex> held(hold->lock);
                hold->free = true;
                hold->changed.notify_all();
            };
            const auto guard = qScopeGuard(release);

            const QueuedSession visit = queueVisit(QStringLiteral("why-%1").arg(++n));
            const QString file = queue->filePath();
            QByteArray left; // the queue file as the run left it
            if (!worker)
                makeWorker();
            if (c.answer) {
                drain();
                left = test::readFile(file);
            } else {
                worker->wake();
                ASSERT_TRUE(test::waitUntil([&] {
                    std::lock_guard<std::mutex> held(hold->lock);
                    return hold->sending;
                }));
                left = test::readFile(file); // what a kill now leaves
                release();
                settle();
            }

            // The next start, within the minute, with an older reason still on the visit.
            worker.reset();
            queue.reset();
            ASSERT_TRUE(AtomicFile::write(file, left));
            queue = std::make_shared<SessionQueue>(root);
            ASSERT_TRUE(queue->update(visit.id, State::waiting, older));
            makeWorker();
            crm.clearRequests();
            statuses.clear();
            drain();
            const QueuedSession waiting = entry(visit.id);
            EXPECT_EQ(waiting.state, State::waiting);
            EXPECT_EQ(waiting.detail.value_or(QString()), c.why);
            ASSERT_FALSE(statuses.empty());
            EXPECT_EQ(statuses.back().waitingReasons, QStringList { c.why });
            EXPECT_EQ(writes(), std::vector<QString> {}); // nothing sent again within the minute

            // As the minute ends it is looked for, and sent once more since the CRM never took it.
            {
                std::lock_guard<std::mutex> held(hold->lock);
                hold->answering = false;
            }
            ASSERT_TRUE(clock.next());
            settle();
            expectFiledOnce(visit);
            crm.setGate({});
            queue->discard(visit.id);
        }
    }
}

// A retry that comes while a visit still gives the CRM its minute (a timer may fire early) looks
// for it as the minute ends, not a doubled pause later.
TEST_F(FilingRoadTest, ARetryWithinTheMinuteLooksAgainAsTheMinuteEnds)
{
    crmHasDeal();
    const auto dropping = std::make_shared<std::atomic<bool>>(true);
    crm.setGate([dropping](const fakes::RecordedRequest& request) -> std::optional<Answer> {
        if (*dropping && isCreate(QStringLiteral("note"), request))
            return Answer::dropped();
        return std::nullopt;
    });
    const QueuedSession visit = queueVisit(QStringLiteral("early"));
    drain();
    const QDateTime lost = clock.now;
    ASSERT_EQ(entry(visit.id).state, State::waiting);
    ASSERT_EQ(clock.pauses, std::vector<std::chrono::milliseconds> { CrmCreate::settleTime });
    *dropping = false;

    crm.clearRequests();
    ASSERT_TRUE(clock.early(std::chrono::milliseconds(160)));
    settle();
    EXPECT_EQ(crm.count("GET", FakeHubSpot::notesOfDeal), 0); // looked at too soon, it proves nothing
    EXPECT_EQ(entry(visit.id).state, State::waiting);
    const std::vector<std::chrono::milliseconds> pauses { CrmCreate::settleTime, std::chrono::milliseconds(160) };
    EXPECT_EQ(clock.pauses, pauses);

    ASSERT_TRUE(clock.next());
    settle();
    EXPECT_EQ(lost.msecsTo(clock.now), 60000);
    expectFiledOnce(visit);
    crm.setGate({});
}

TEST_F(FilingRoadTest, AQueueThatCannotBeSavedStopsTheRoadBeforeItsNextCrmWrite)
{
    crmHasDeal();
    // The disk fills up when the entry is about to be written in a given shape, and stays full
    // until it is freed.
    std::function<bool(const QueuedSession&)> fillsUpAt;
    bool full = false;
    queue.reset();
    queue = std::make_shared<SessionQueue>(root, [&](const QString& path, const QByteArray& bytes) {
        for (const QJsonValue& value : QJsonDocument::fromJson(bytes).array()) {
            if (fillsUpAt && fillsUpAt(QueuedSession::fromJson(value.toObject())))
                full = true;
        }
        return !full && AtomicFile::write(path, bytes);
    });
    struct Case {
        const char* name;
        std::function<bool(const QueuedSession&)> at;
        int files;
        int notes;
    };
    const std::vector<Case> cases {
        { "the claim", [](const QueuedSession& s) { return s.state == State::working; }, 0, 0 },
        { "the deal", [](const QueuedSession& s) { return s.filing.settledDealID.has_value(); }, 0, 0 },
        { "the audio's mark", [](const QueuedSession& s) { return s.filing.audioStarted; }, 0, 0 },
        { "the audio's id", [](const QueuedSession& s) { return s.filing.audioFileID.has_value(); }, 1, 0 },
        { "the note's mark", [](const QueuedSession& s) { return s.filing.noteStarted; }, 2, 0 },
        { "the note's id", [](const QueuedSession& s) { return s.filing.noteID.has_value(); }, 2, 1 },
        { "filed", [](const QueuedSession& s) { return s.state == State::filed; }, 2, 1 },
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        crm.clearRequests();
        filedReports.clear();
        const QueuedSession visit = queueVisit(QStringLiteral("disk-%1").arg(++n));
        fillsUpAt = [&, id = visit.id](const QueuedSession& s) { return s.id == id && c.at(s); };
        const QByteArray before = test::readFile(queue->filePath());
        testing::internal::CaptureStderr();
        drain();
        testing::internal::GetCapturedStderr();

        // Not filed, and nothing sent after the change that could not be saved.
        EXPECT_TRUE(filedReports.empty());
        EXPECT_EQ(entry(visit.id).state, State::failed);
        EXPECT_EQ(entry(visit.id).detail, SessionWorker::notSaved);
        EXPECT_EQ(filesOf(visit, "trimmed") + filesOf(visit, "transcript"), c.files);
        EXPECT_EQ(static_cast<int>(notesOf(visit).size()), c.notes);
        for (const QueuedSession& onDisk : queue->onDisk()) {
            if (onDisk.id == visit.id) {
                EXPECT_NE(onDisk.state, State::filed);
            }
        }
        // Nothing of an unfiled visit is tidied away on the strength of what the disk does not hold.
        const bool claimed = QLatin1String(c.name) != QLatin1String("the claim");
        if (claimed) {
            const QString base = QStringLiteral("disk-%1").arg(n);
            EXPECT_EQ(QDir(working).entryList({ base + "-*" }, QDir::Files).size(), 3) << base.toStdString();
        } else {
            EXPECT_EQ(test::readFile(queue->filePath()), before); // the disk never heard of the claim
        }
        EXPECT_TRUE(QFile::exists(visit.recordingURL.toLocalFile()));

        // Space again: the rep tries it again, and it is filed without a second of anything.
        fillsUpAt = {};
        full = false;
        worker->tryAgain(visit.id);
        settle();
        expectFiledOnce(visit);
    }
}

TEST_F(FilingRoadTest, DealPropertiesTheCrmRefusedForNowAreWrittenAtTheNextDrain)
{
    crmHasDeal();
    std::atomic<bool> refusing = true;
    std::atomic<int> refused = 0;
    crm.handle("PATCH", FakeHubSpot::deal, [&](const fakes::RecordedRequest& request) {
        const QJsonObject properties = request.json()["properties"].toObject();
        if (refusing && properties.contains("marketplace___follow_up_disposition")) {
            ++refused;
            return FakeHubSpot::error(500, "Internal error");
        }
        return Answer::json(FakeHubSpot::record(request.path.section(u'/', -1), properties));
    });
    const QueuedSession visit = queueVisit(QStringLiteral("later"));
    queue->commit(visit.id, QStringLiteral("Full tank"), std::nullopt, QueuedSession::Outcome::sold);
    qunsetenv("KESTROVE_VERBOSE");
    testing::internal::CaptureStderr();
    drain();
    const std::string log = testing::internal::GetCapturedStderr();

    // Filed (its note and files are on the deal), with the properties still to write, and said so.
    ASSERT_EQ(filedReports.size(), 1u);
    const QueuedSession filed = entry(visit.id);
    EXPECT_EQ(filed.state, State::filed);
    ASSERT_TRUE(filed.filing.propertiesToWrite);
    EXPECT_EQ((*filed.filing.propertiesToWrite)["notes_to_add_sales_promise"].toString(), "Full tank");
    EXPECT_GE(refused.load(), 1);
    EXPECT_NE(log.find("[summary] disposition not written: "), std::string::npos) << log;

    refusing = false;
    crm.clearRequests();
    drain();
    EXPECT_FALSE(entry(visit.id).filing.propertiesToWrite);
    const auto written = crm.requests("PATCH", QStringLiteral("crm/v3/objects/deals/4242"));
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].json()["properties"].toObject(), *filed.filing.propertiesToWrite);
    EXPECT_EQ(crm.count("POST", FakeHubSpot::notes) + crm.count("POST", FakeHubSpot::files), 0);

    // A refusal that will not pass (a property the CRM does not know) is not tried again.
    crm.script("PATCH", FakeHubSpot::deal, FakeHubSpot::error(400, "Property does not exist"));
    const QueuedSession other = queueVisit(QStringLiteral("never"));
    testing::internal::CaptureStderr();
    drain();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(entry(other.id).state, State::filed);
    EXPECT_FALSE(entry(other.id).filing.propertiesToWrite);
}

// The rep sees the visit filed as soon as it is recorded filed, not once the CRM has taken the
// deal's properties, which may be slow to come or cut short by a quit.
TEST_F(FilingRoadTest, AVisitIsShownFiledBeforeItsDealsPropertiesAreWritten)
{
    crmHasDeal();
    makeWorker();
    const auto shown = std::make_shared<std::atomic<int>>(0); // outlives the fake, whose thread reads it
    const auto shownAtWrite = std::make_shared<std::atomic<int>>(-1);
    QObject::connect(worker.get(), &SessionWorker::filed, [shown] { ++*shown; });
    crm.handle("PATCH", FakeHubSpot::deal, [shown, shownAtWrite](const fakes::RecordedRequest& request) {
        const QJsonObject properties = request.json()["properties"].toObject();
        if (properties.contains("marketplace___follow_up_disposition"))
            *shownAtWrite = shown->load();
        return Answer::json(FakeHubSpot::record(request.path.section(u'/', -1), properties));
    });
    const QueuedSession visit = queueVisit(QStringLiteral("shown"));
    drain();

    EXPECT_EQ(entry(visit.id).state, State::filed);
    EXPECT_EQ(shownAtWrite->load(), 1);
    EXPECT_EQ(filedReports.size(), 1u);
}

TEST_F(FilingRoadTest, AQueuedDealTheCrmNoLongerHasIsNamedWhenNothingElseIsFound)
{
    struct Case {
        const char* name;
        QList<QJsonObject> found; // what the reference search finds
        QString detail;
    };
    const std::vector<Case> cases {
        { "nothing found", {}, QStringLiteral("Deal 5555 is no longer in HubSpot.") },
        { "candidates found",
            { FakeHubSpot::record("1", { { "dealname", "B8FNSA - A" } }),
                FakeHubSpot::record("2", { { "dealname", "B8FNS4 - B" } }) },
            QStringLiteral("Heard \"B8FNSA\" — which deal is this?") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        crm.script("POST", FakeHubSpot::dealSearch, FakeHubSpot::searchAnswer(c.found));
        const QueuedSession visit = queueVisit(QStringLiteral("gone"));
        queue->setDeal(QStringLiteral("5555"), visit.id); // the fake answers 404 for it
        drain();
        EXPECT_EQ(entry(visit.id).state, State::needsConfirmation);
        EXPECT_EQ(entry(visit.id).detail, c.detail);
        queue->discard(visit.id);
    }
}

TEST_F(FilingRoadTest, ADealAssignedWhileTheVisitIsProcessedIsTheDealItIsFiledOn)
{
    const HubSpotDeal chosen = twoDeals();
    const QueuedSession visit = queueVisit(QStringLiteral("assigned"));
    transcriber->hold();
    makeWorker();
    worker->wake();
    ASSERT_EQ(entry(visit.id).state, State::working);
    worker->assign(chosen, visit.id);
    worker->tryAgain(visit.id); // asked while it runs: it must not start the visit over
    transcriber->release();
    settle();

    expectFiledOn(visit, QStringLiteral("777"));
    EXPECT_EQ(notesOf(visit).size(), 1u);
    ASSERT_EQ(filedReports.size(), 1u);
    EXPECT_EQ(filedReports[0].second.deal.id(), "777");
    EXPECT_EQ(crm.count("PATCH", QStringLiteral("crm/v3/objects/deals/4242")), 0); // no check-in on the heard deal
}

TEST_F(FilingRoadTest, ADealAssignedAfterTheDealWasSettledTakesTheVisitThereNext)
{
    const HubSpotDeal chosen = twoDeals();
    const QueuedSession visit = queueVisit(QStringLiteral("late"));
    makeWorker();
    // The rep picks deal 777 while the audio goes up to deal 4242.
    crm.afterStore([&](const FakeHubSpot::Stored& stored) -> std::optional<Answer> {
        if (stored.name.contains(QStringLiteral("-trimmed-")))
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [&] { worker->assign(chosen, visit.id); }, Qt::BlockingQueuedConnection);
        return std::nullopt;
    });
    worker->wake();
    settle();

    // The queue says what the CRM holds: the visit ends on the rep's deal, with the files reused.
    expectFiledOn(visit, QStringLiteral("777"));
    EXPECT_EQ(filesOf(visit, "trimmed"), 1);
    EXPECT_EQ(filesOf(visit, "transcript"), 1);
    EXPECT_EQ(notesOf(visit).size(), 2u); // the first, on deal 4242, cannot be taken back
    ASSERT_EQ(filedReports.size(), 2u);
    EXPECT_EQ(filedReports.back().second.deal.id(), "777");
}

// The CRM stores the note but its answer is lost, and the run cannot look: the visit waits for the
// next start, whose model would fail or write the visit up otherwise. That start finds the note by
// its mark and files the visit with it, owing the properties of the write-up the note came from.
TEST_F(FilingRoadTest, ANoteStoredWithoutAnAnswerIsFoundAtTheNextStartAndNothingIsWrittenUpAgain)
{
    struct Case {
        const char* name;
        std::function<void(fakes::ScriptedModel&)> writer; // the next start's model
    };
    const Case cases[] {
        { "the model fails", [](fakes::ScriptedModel& model) { model.setFallback(fakes::ModelReply::badResponse()); } },
        { "another write-up",
            [](fakes::ScriptedModel& model) {
                model.setFallback(fakes::ModelReply("{}"));
                model.script(test::extractionPrompt,
                    fakes::ModelReply(R"({"account": "Jo paid a deposit on the white Hilux.", "outcome": "Sold"})"));
                model.script(test::writeUpPrompt,
                    fakes::ModelReply(R"({"outcome": "Sold", "write_up": "Jo paid a deposit on the white Hilux."})"));
                model.script(test::claimPrompt, fakes::ModelReply(R"({"supported": true})"));
            } },
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(archive).removeRecursively();
        statuses.clear();
        const QString name = QStringLiteral("lost-%1").arg(++n);
        const QueuedSession visit = noteAnswerLost(name, true);
        const QueuedSession left = entry(visit.id);
        EXPECT_EQ(left.state, State::waiting) << left.detail.value_or("-").toStdString();
        EXPECT_EQ(left.attempts, 0);
        EXPECT_TRUE(filedReports.empty());
        ASSERT_TRUE(left.filing.propertiesToWrite);
        const QJsonObject owed = *left.filing.propertiesToWrite;
        EXPECT_EQ(owed["test_drive_notes"].toString(), "Still deciding\n\nJo drove the white Hilux and liked it.");
        EXPECT_EQ(owed["notes_to_add_sales_promise"].toString(), "Full tank");
        const auto archivedFirst = archived();
        ASSERT_EQ(archivedFirst.first.size(), 1);

        nextStart(name, c.writer);
        drain();

        const QueuedSession filed = entry(visit.id);
        EXPECT_EQ(filed.state, State::filed) << filed.detail.value_or("-").toStdString();
        const auto notes = notesOf(visit);
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_EQ(filed.filing.noteID, notes[0].id);
        EXPECT_TRUE(transcriber->calls().empty());
        EXPECT_EQ(model->count(), 0);
        EXPECT_EQ(writes(), std::vector<QString> { QStringLiteral("PATCH /crm/v3/objects/deals/4242") });
        const auto patches = crm.requests("PATCH", FakeHubSpot::deal);
        EXPECT_EQ(patches.empty() ? QJsonObject() : patches.back().json()["properties"].toObject(), owed);
        EXPECT_FALSE(filed.filing.propertiesToWrite);
        EXPECT_EQ(archived(), archivedFirst);
        for (const QueueStatus& status : statuses)
            EXPECT_EQ(status.failed, 0);
        // Reported filed as any visit is, once: on its deal, with the outcome the rep chose.
        ASSERT_EQ(filedReports.size(), 1u);
        EXPECT_EQ(filedReports[0].first.id, visit.id);
        EXPECT_EQ(filedReports[0].first.state, State::filed);
        const FiledSession& reported = filedReports[0].second;
        EXPECT_EQ(reported.deal.id(), "4242");
        EXPECT_EQ(reported.deal.customerName(), QStringLiteral("Jo Citizen"));
        EXPECT_EQ(reported.noteID, notes[0].id);
        EXPECT_EQ(reported.summary.outcome, QueuedSession::Outcome(QueuedSession::Outcome::deciding).label());
        drain();
        EXPECT_EQ(filedReports.size(), 1u);
    }
}

// The next start finds the note on its deal but cannot read the deal: the card still names the
// visit, by what the rep typed or else by the deal's id, and says how the visit ended.
TEST_F(FilingRoadTest, AVisitFoundFiledWhoseDealCannotBeReadIsShownByItsReferenceAndOutcome)
{
    struct Case {
        const char* name;
        std::optional<QString> typed;
        std::optional<QueuedSession::Outcome> outcome; // the rep's
        QString shownAs;
        QString said; // the outcome shown
    };
    const Case cases[] {
        { "typed, the rep's outcome", QStringLiteral("B8FNSA"), QueuedSession::Outcome::sold, QStringLiteral("B8FNSA"),
            QueuedSession::Outcome(QueuedSession::Outcome::sold).label() },
        { "the deal's id, the note's outcome", std::nullopt, std::nullopt, QStringLiteral("4242"),
            QStringLiteral("Thinking it over") },
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QStringLiteral("unread-%1").arg(++n);
        const QueuedSession visit = noteAnswerLost(name, true, c.outcome, c.typed);
        nextStart(name);
        crm.script("GET", QStringLiteral("crm/v3/objects/deals/4242"), FakeHubSpot::error(500, "Not this time"));
        drain();

        EXPECT_EQ(entry(visit.id).state, State::filed);
        ASSERT_EQ(filedReports.size(), 1u);
        const FiledSession& card = filedReports[0].second;
        EXPECT_EQ(card.deal.id(), "4242");
        EXPECT_EQ(card.deal.name, c.shownAs);
        EXPECT_EQ(card.deal.reference(), c.shownAs);
        EXPECT_EQ(card.summary.outcome, c.said);
        queue->discard(visit.id);
    }
}

// A start finds a visit filed but never shown, whose deal the CRM is slow to give: its card comes
// once the deal is read, while a new visit is filed meanwhile without waiting for it.
TEST_F(FilingRoadTest, AVisitLeftUnshownIsShownWithoutHoldingUpTheNextOne)
{
    crmHasDeal();
    struct Held {
        std::mutex lock;
        std::condition_variable changed;
        bool free = false;
    };
    const auto held = std::make_shared<Held>(); // outlives the fake, whose thread waits on it
    crm.handle("GET", QStringLiteral("crm/v3/objects/deals/777"), [held](const fakes::RecordedRequest&) {
        std::unique_lock<std::mutex> lock(held->lock);
        held->changed.wait(lock, [&] { return held->free; });
        return Answer::json(FakeHubSpot::record("777", { { "dealname", "ZZ9ZZZ - Kim" }, { "hs_is_closed", "false" } }));
    });
    const auto release = [held] {
        std::lock_guard<std::mutex> lock(held->lock);
        held->free = true;
        held->changed.notify_all();
    };
    const auto guard = qScopeGuard(release);

    QueuedSession unshown = queueVisit(QStringLiteral("unshown"));
    QueuedSession::Filing filing;
    filing.settledDealID = QStringLiteral("777");
    filing.noteID = QStringLiteral("note-0");
    filing.audioFileID = QStringLiteral("file-a");
    filing.transcriptFileID = QStringLiteral("file-b");
    filing.noteOutcome = QStringLiteral("Thinking it over");
    ASSERT_TRUE(queue->recordFiled(unshown.id, filing));
    const QueuedSession next = queueVisit(QStringLiteral("next"));

    makeWorker();
    worker->wake();
    ASSERT_TRUE(test::waitUntil([&] { return entry(next.id).state == State::filed; }, std::chrono::seconds(30)));
    ASSERT_EQ(filedReports.size(), 1u);
    EXPECT_EQ(filedReports[0].first.id, next.id);
    EXPECT_TRUE(worker->isDraining()); // the card still being made
    EXPECT_TRUE(entry(unshown.id).filedUnshown);

    release();
    settle();
    ASSERT_EQ(filedReports.size(), 2u);
    EXPECT_EQ(filedReports[1].first.id, unshown.id);
    EXPECT_EQ(filedReports[1].second.deal.customerName(), QStringLiteral("Kim"));
    EXPECT_FALSE(entry(unshown.id).filedUnshown);
    worker->wake();
    settle();
    EXPECT_EQ(filedReports.size(), 2u);
}

// What the next start finds when it looks for the note of a visit whose answer was lost.
TEST_F(FilingRoadTest, TheNextStartLooksForTheNoteBeforeAnythingElse)
{
    struct Case {
        const char* name;
        bool stored; // the CRM stored the note
        std::function<void()> arrange; // the next start's CRM
        State state;
        QString detail;
        size_t transcribed;
        size_t notes;
    };
    const std::vector<Case> cases {
        { "not on the deal", false, [] {}, State::filed, {}, 1, 1 },
        { "the deal's notes unreadable", true, [this] { noteFaults->unreadable = 500; }, State::waiting,
            QStringLiteral("HubSpot returned 500: Not this time"), 0, 1 },
        { "not connected", true, [this] { token.reset(); }, State::waiting, QStringLiteral("Not connected to HubSpot"),
            0, 1 },
        { "the deal gone", true,
            [this] {
                noteFaults->unreadable = 404;
                crm.script("GET", QStringLiteral("crm/v3/objects/deals/4242"), FakeHubSpot::error(404, "Object not found."));
                crm.script("POST", FakeHubSpot::dealSearch, FakeHubSpot::searchAnswer({}));
            },
            State::needsConfirmation, QStringLiteral("Deal 4242 is no longer in HubSpot."), 1, 1 },
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        token = QStringLiteral("pat-test-token");
        const QString name = QStringLiteral("look-%1").arg(++n);
        statuses.clear();
        const QueuedSession visit = noteAnswerLost(name, c.stored);
        nextStart(name);
        // What the last run stored is not yet why it waits: this run has not looked.
        EXPECT_TRUE(worker->status().waitingReasons.isEmpty());
        c.arrange();
        drain();

        const QueuedSession after = entry(visit.id);
        EXPECT_EQ(after.state, c.state) << after.detail.value_or("-").toStdString();
        EXPECT_EQ(after.detail.value_or(QString()), c.detail);
        EXPECT_EQ(transcriber->calls().size(), c.transcribed);
        EXPECT_EQ(notesOf(visit).size(), c.notes);
        for (const QueueStatus& status : statuses)
            EXPECT_EQ(status.failed, 0);
        if (c.state == State::waiting) {
            // Nothing done but the looking, and the attempt given back, and the rep is told why
            // it waits; once the CRM answers, the next drain files the visit with its note.
            ASSERT_FALSE(statuses.empty());
            EXPECT_EQ(statuses.back().waitingReasons, QStringList { c.detail });
            EXPECT_EQ(worker->status(), statuses.back());
            EXPECT_EQ(after.attempts, 0);
            EXPECT_TRUE(writes().empty());
            EXPECT_TRUE(after.filing.noteStarted);
            noteFaults->unreadable = 0;
            token = QStringLiteral("pat-test-token");
            EXPECT_TRUE(filedReports.empty());
            drain();
            EXPECT_EQ(entry(visit.id).state, State::filed);
            EXPECT_EQ(notesOf(visit).size(), 1u);
            EXPECT_TRUE(transcriber->calls().empty());
            ASSERT_EQ(filedReports.size(), 1u);
            EXPECT_EQ(filedReports[0].second.deal.id(), "4242");
            EXPECT_TRUE(statuses.back().waitingReasons.isEmpty());
        }
        if (c.state == State::needsConfirmation) {
            // Nothing done on the deal that is gone counts any more, nor is owed.
            EXPECT_FALSE(after.filing.noteStarted);
            EXPECT_FALSE(after.filing.propertiesToWrite);
            noteFaults->unreadable = 0;
        }
        queue->discard(visit.id);
    }
}

// A visit out of attempts whose note may be on its deal (its last attempt ended, killed, after the
// note was sent) is looked for there before it is given up, and is never written up again.
TEST_F(FilingRoadTest, AVisitOutOfAttemptsIsLookedForOnItsDealBeforeItIsGivenUp)
{
    struct Case {
        const char* name;
        bool stored; // the CRM holds its note
        State state;
        std::optional<QString> detail;
    };
    const Case cases[] {
        { "its note on the deal", true, State::filed, std::nullopt },
        { "no note there", false, State::failed, SessionQueue::couldNotWriteUp },
    };
    crmHasDeal();
    const QJsonObject owed { { "notes_to_add_sales_promise", "Full tank" }, { "sales_promise_", "true" } };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QueuedSession left = queueVisit(QStringLiteral("spent-%1").arg(++n));
        left.attempts = SessionWorker::maximumAttempts;
        QueuedSession::Filing& filing = left.filing;
        filing.settledDealID = QStringLiteral("4242");
        filing.checkedIn = true;
        filing.audioFileID = QStringLiteral("file-1");
        filing.transcriptFileID = QStringLiteral("file-2");
        filing.audioStarted = filing.transcriptStarted = filing.noteStarted = true;
        filing.propertiesToWrite = owed;
        queue->discard(left.id);
        queue->add(left);
        if (c.stored) {
            test::await(client().createNote(QStringLiteral("<p>Jo</p><!-- ") + SessionProcessor::noteMark(left.id)
                    + QStringLiteral(" -->"),
                QStringLiteral("4242"), { QStringLiteral("file-1"), QStringLiteral("file-2") }));
        }
        crm.clearRequests();
        statuses.clear();
        filedReports.clear();
        drain();

        const QueuedSession after = entry(left.id);
        EXPECT_EQ(after.state, c.state);
        EXPECT_EQ(after.detail, c.detail);
        EXPECT_EQ(after.filing.noteID.has_value(), c.stored);
        EXPECT_TRUE(transcriber->calls().empty());
        EXPECT_EQ(notesOf(left).size(), c.stored ? 1u : 0u);
        EXPECT_EQ(writes(),
            c.stored ? std::vector<QString> { QStringLiteral("PATCH /crm/v3/objects/deals/4242") } : std::vector<QString> {});
        EXPECT_EQ(filedReports.size(), c.stored ? 1u : 0u);
        if (c.stored) {
            EXPECT_EQ(crm.requests("PATCH", FakeHubSpot::deal).back().json()["properties"].toObject(), owed);
            for (const QueueStatus& status : statuses)
                EXPECT_EQ(status.failed, 0);
        }
    }
}

} // namespace
} // namespace kestrove
