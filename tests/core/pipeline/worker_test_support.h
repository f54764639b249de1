#pragma once

// A session worker over the fake CRM, a scripted transcriber and a scripted language model, with
// real audio processing of generated recordings in a temporary folder.

#include "pipeline/session_worker.h"

#include "../hubspot/crm_test_support.h"
#include "audio_fixture.h"
#include "scripted_model.h"
#include "scripted_transcriber.h"

#include <QDir>
#include <QPointer>

#include <QCoro/QCoroSignal>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

namespace kestrove::test {

// What one visit says, as the transcriber hears it: the deal reference first, then enough talk
// for a write-up.
inline Transcript visitTranscript(const QString& reference = QStringLiteral("B8FNSA"))
{
    Transcript transcript;
    transcript.segments = {
        { 0.0, 4.0, QStringLiteral("Deal %1. Right, take a seat, Jo.").arg(reference) },
        { 4.5, 9.0,
            QStringLiteral("So you drove the white Hilux this morning, how did it feel on the highway and around the "
                           "roundabouts near the shops?") },
        { 9.5, 14.0,
            QStringLiteral("Really good, it was quiet and the seats were comfortable. We would want tint and mats on "
                           "it, and we will think about it over the weekend before we decide anything.") },
        { 14.5, 19.0,
            QStringLiteral("No worries at all, take your time and talk it over at home, and give me a call when you "
                           "are ready to go ahead.") },
    };
    return transcript;
}

// The prompts of the note writer, by a phrase of each.
inline const QString extractionPrompt = QStringLiteral("Do three things.");
inline const QString writeUpPrompt = QStringLiteral("You write the record of a showroom visit");
inline const QString claimPrompt = QStringLiteral("You are checking one sentence");

// The note writer's answers for visitTranscript(): Jo wants tint and mats and will think it over.
inline void scriptNoteWriter(fakes::ScriptedModel& model)
{
    model.setFallback(fakes::ModelReply("{}"));
    model.script(extractionPrompt,
        fakes::ModelReply(R"({"account": "Jo drove the white Hilux and liked it, and will think it over at the weekend.",
            "customer_names": ["Jo"], "vehicle_of_interest": "White Hilux", "needs": ["Tint", "Mats"],
            "outcome": "Thinking it over"})"));
    model.script(writeUpPrompt,
        fakes::ModelReply(R"({"outcome": "Thinking it over", "write_up": "Jo drove the white Hilux and liked it."})"));
    model.script(claimPrompt, fakes::ModelReply(R"({"supported": true})"));
}

// Twenty seconds of tone and silence, or two minutes with a long quiet stretch.
inline QString recordVisit(const QString& name, bool long_ = false)
{
    QDir().mkpath(QDir(dataRoot()).filePath(QStringLiteral("Recordings")));
    AudioFixture fixture;
    if (long_) {
        fixture.sounds = { Sound::tone(30, 440, -20), Sound::silence(60), Sound::tone(30, 330, -20) };
    } else {
        fixture.sounds = { Sound::tone(8, 440, -20), Sound::silence(4), Sound::tone(8, 330, -20) };
    }
    return writeAudio(QStringLiteral("Recordings/%1.m4a").arg(name), fixture);
}

// The worker's clock in a test: the time moves only when the test moves it, and a call asked for
// after a pause is made when the test has moved past it.
class TestClock {
public:
    QDateTime now = QDateTime::currentDateTimeUtc();
    // The time in milliseconds since the epoch, for a fake's thread to read.
    std::atomic<qint64> nowMs = now.toMSecsSinceEpoch();
    std::vector<std::chrono::milliseconds> pauses; // every pause asked for, in order

    SessionWorker::Clock clock()
    {
        return { [this] { return now; },
            [this](std::chrono::milliseconds wait, QObject* context, std::function<void()> then) {
                pauses.push_back(wait);
                pending_.push_back({ now.addMSecs(wait.count()), context, std::move(then) });
            } };
    }
    // Moves the time on, and makes the calls that have come due, earliest first.
    void advance(std::chrono::milliseconds by)
    {
        set(now.addMSecs(by.count()));
        std::stable_sort(pending_.begin(), pending_.end(), [](const Call& a, const Call& b) { return a.at < b.at; });
        while (!pending_.empty() && pending_.front().at <= now) {
            const Call due = pending_.front();
            pending_.erase(pending_.begin());
            if (due.context)
                due.then();
        }
    }
    // Moves the time to the next call asked for and makes it; false when none is pending.
    bool next()
    {
        if (pending_.empty())
            return false;
        const QDateTime at
            = std::min_element(pending_.begin(), pending_.end(), [](const Call& a, const Call& b) { return a.at < b.at; })
                  ->at;
        advance(std::chrono::milliseconds(std::max<qint64>(now.msecsTo(at), 0)));
        return true;
    }
    // Makes the next call `by` before it is due, as a coarse timer may; false when none is pending.
    bool early(std::chrono::milliseconds by)
    {
        if (pending_.empty())
            return false;
        std::stable_sort(pending_.begin(), pending_.end(), [](const Call& a, const Call& b) { return a.at < b.at; });
        const Call due = pending_.front();
        pending_.erase(pending_.begin());
        set(std::max(now, due.at.addMSecs(-by.count())));
        if (due.context)
            due.then();
        return true;
    }
    bool pending() const { return !pending_.empty(); }

private:
    struct Call {
        QDateTime at;
        QPointer<QObject> context;
        std::function<void()> then;
    };
    std::vector<Call> pending_;

    void set(const QDateTime& time)
    {
        now = time;
        nowMs = time.toMSecsSinceEpoch();
    }
};

class WorkerTest : public CrmTest {
protected:
    TestClock clock; // outlives the worker, whose clock it is
    QString root = dataRoot();
    QString recordings = QDir(root).filePath(QStringLiteral("Recordings"));
    QString working = QDir(root).filePath(QStringLiteral("Processed"));
    QString archive = QDir(root).filePath(QStringLiteral("Archive"));
    std::shared_ptr<SessionQueue> queue = std::make_shared<SessionQueue>(root);
    std::shared_ptr<ScriptedTranscriber> transcriber = std::make_shared<ScriptedTranscriber>();
    std::shared_ptr<fakes::ScriptedModel> model = std::make_shared<fakes::ScriptedModel>();
    std::optional<QString> token = QStringLiteral("pat-test-token");
    std::optional<QString> tokenFailure; // the token provider throws an error with this text
    std::unique_ptr<SessionWorker> worker;

    std::vector<std::pair<QueuedSession, FiledSession>> filedReports;
    struct NeedsDeal {
        QueuedSession session;
        std::vector<HubSpotDeal> candidates;
        QString reason;
    };
    std::vector<NeedsDeal> needsDealReports;
    std::vector<QueueStatus> statuses;

    void SetUp() override { scriptNoteWriter(*model); }

    SessionProcessor processor() const
    {
        return SessionProcessor { transcriber, model, AudioTrimmer {}, GapDetectorSettings::defaults(), true, false, false };
    }

    void makeWorker(SessionWorker::ReadyNotice ready = {})
    {
        worker = std::make_unique<SessionWorker>(queue, processor(), working, recordings, StorageWarden {},
            [this]() -> QCoro::Task<std::optional<QString>> {
                if (tokenFailure)
                    throw Error(*tokenFailure);
                // A copy: QCoro 0.8 moves from any non-const lvalue named in co_return, the member too.
                const std::optional<QString> given = token;
                co_return given;
            }, std::move(ready));
        worker->setClientMaker([this](const QString& given) { return client(given); });
        worker->setClock(clock.clock());
        worker->setArchiveRoot(archive);
        // The card handed on, as the application's screen takes it.
        QObject::connect(worker.get(), &SessionWorker::filed,
            [this](const QueuedSession& session, const FiledSession& filed) {
                filedReports.emplace_back(session, filed);
                worker->cardShown(session.id);
            });
        QObject::connect(worker.get(), &SessionWorker::needsDeal,
            [this](const QueuedSession& session, const ProcessedSession&, const std::vector<HubSpotDeal>& candidates,
                const QString& reason) { needsDealReports.push_back({ session, candidates, reason }); });
        QObject::connect(worker.get(), &SessionWorker::progress,
            [this](const QueueStatus& status) { statuses.push_back(status); });
    }

    // A visit waiting in the queue, with its recording and what the transcriber will hear.
    QueuedSession queueVisit(const QString& name, const Transcript& heard = visitTranscript(), bool long_ = false)
    {
        QueuedSession session;
        session.id = QUuid::createUuid();
        session.recordingURL = QUrl::fromLocalFile(recordVisit(name, long_));
        session.recordedAt = QDateTime::currentDateTimeUtc();
        session.salesAssociate = QStringLiteral("Sam Rep");
        session.ownerID = QStringLiteral("77");
        transcriber->answerFor(name + QStringLiteral("-trimmed.m4a"), heard);
        queue->add(session);
        return session;
    }

    // Wakes the worker and waits for its drain to end.
    void drain()
    {
        if (!worker)
            makeWorker();
        worker->wake();
        settle();
    }
    void settle()
    {
        if (worker->isDraining())
            QCoro::waitFor(qCoro(worker.get(), &SessionWorker::drainEnded));
    }

    QueuedSession entry(const QUuid& id) const
    {
        for (const QueuedSession& session : queue->all()) {
            if (session.id == id)
                return session;
        }
        ADD_FAILURE() << "no such entry";
        return {};
    }

    // The CRM's one deal for reference B8FNSA, found by any deal search.
    void crmHasDeal(const QString& id = QStringLiteral("4242"), const QString& name = QStringLiteral("B8FNSA - Jo Citizen"))
    {
        const QJsonObject properties { { "dealname", name }, { "hs_is_closed", "false" } };
        crm.script("POST", fakes::FakeHubSpot::dealSearch, fakes::FakeHubSpot::searchAnswer({ fakes::FakeHubSpot::record(id, properties) }));
        crm.putDeal(id, properties);
    }

    // The CRM writes of the road, in order: "POST files/v3/files", "POST crm/v3/objects/notes", "PATCH …".
    std::vector<QString> writes() const
    {
        std::vector<QString> found;
        for (const auto& request : crm.requests()) {
            if (request.method != "GET" && !request.path.endsWith(QStringLiteral("/search"))
                && !request.path.endsWith(QStringLiteral("/batch/read")))
                found.push_back(QString::fromLatin1(request.method) + u' ' + request.path);
        }
        return found;
    }
};

} // namespace kestrove::test
