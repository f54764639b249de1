// The filing road when the CRM or the disk lets it down halfway, and when the rep acts on a visit
// while it is being filed.

#include "worker_test_support.h"

#include "support/atomic_file.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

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
};

TEST_F(FilingRoadTest, ACreateTheCrmStoredButNeverConfirmedIsNotMadeTwice)
{
    crmHasDeal();
    struct Fault {
        const char* name;
        Answer answer;
    };
    const Fault faults[] = { { "a server error", FakeHubSpot::error(500, "Internal error") },
        { "a dropped connection", Answer::dropped() } };
    const char* creates[] = { "trimmed", "transcript", "note" };
    int n = 0;
    for (const Fault& fault : faults) {
        for (const char* create : creates) {
            SCOPED_TRACE(std::string(fault.name) + " after storing the " + create);
            const QueuedSession visit = queueVisit(QStringLiteral("visit-%1").arg(++n));
            std::atomic<bool> armed = true;
            crm.afterStore([&](const FakeHubSpot::Stored& stored) -> std::optional<Answer> {
                const bool hit = QLatin1String(create) == QLatin1String("note")
                    ? stored.kind == QLatin1String("note")
                    : stored.name.contains(u'-' + QLatin1String(create) + u'-');
                if (hit && armed.exchange(false))
                    return fault.answer;
                return std::nullopt;
            });
            drain();
            EXPECT_EQ(entry(visit.id).state, State::failed);
            worker->tryAgain(visit.id);
            settle();
            expectFiledOnce(visit);
            crm.afterStore({});
        }
    }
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

} // namespace
} // namespace kestrove
