#pragma once

// Helpers of the controller's tests that talk to the fake CRM: deal records, what a search asked
// for, visits in the queue, and a worker held at its first visit.

#include "controller_fixture.h"
#include "fake_hubspot.h"
#include "pipeline/session_queue.h"
#include "pipeline/session_worker.h"
#include "support/data_root.h"
#include "support/error.h"
#include "support/network.h"

#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <numbers>
#include <set>
#include <vector>


namespace kestrove::test {

inline QJsonObject dealRecord(const QString& id, const QJsonObject& properties)
{
    return fakes::FakeHubSpot::record(id, properties);
}

// The filters of every group of a search body, each as "property OPERATOR".
inline QStringList filterShape(const QJsonObject& body)
{
    QStringList shape;
    for (const QJsonValue& group : body["filterGroups"].toArray())
        for (const QJsonValue& filter : group["filters"].toArray())
            shape << filter["propertyName"].toString() + u' ' + filter["operator"].toString();
    return shape;
}

// The value of the first filter on `property` with `op`; undefined when there is none.
inline QJsonValue filterValue(const QJsonObject& body, const QString& property, const QString& op)
{
    for (const QJsonValue& group : body["filterGroups"].toArray())
        for (const QJsonValue& filter : group["filters"].toArray())
            if (filter["propertyName"].toString() == property && filter["operator"].toString() == op)
                return filter["value"];
    return QJsonValue(QJsonValue::Undefined);
}

// Whether a request of the network layer still waits for its answer.
inline bool requestsRunning()
{
    const QList<QNetworkReply*> replies = Network::manager().findChildren<QNetworkReply*>();
    return std::any_of(replies.begin(), replies.end(), [](const QNetworkReply* reply) { return reply->isRunning(); });
}

// Epoch milliseconds of a moment, as the CRM is sent it.
inline qint64 milliseconds(const QDateTime& moment)
{
    return moment.toMSecsSinceEpoch();
}

// `count` visits recorded now on real sound that wait for the rep to pick their deal, each in the
// controller's queue.
inline std::vector<QueuedSession> visitsNeedingAPerson(ControllerFixture& fixture, int count)
{
    QueuedSession visit;
    visit.recordingURL = QUrl::fromLocalFile(DataRoot::file("Recordings/visit.wav"));
    EXPECT_TRUE(writeTone(visit.recordingURL.toLocalFile()));
    visit.recordedAt = fixture.now;
    visit.state = QueuedSession::State::needsConfirmation;
    std::vector<QueuedSession> visits;
    for (int made = 0; made < count; ++made) {
        visit.id = QUuid::createUuid();
        EXPECT_TRUE(fixture.session->queueStore().add(visit));
        visits.push_back(visit);
    }
    return visits;
}

// Keeps the controller's worker at the transcription of the first visit it takes (its recording
// must be real sound: writeTone), so that the queue shows what the controller put there; when it goes, every visit taken fails at its transcription
// and the worker is waited for until it stops. Declare it after the fixture, before make().
class HeldWorker {
public:
    explicit HeldWorker(ControllerFixture& fixture)
        : fixture_(fixture)
    {
        for (int visit = 0; visit < 10; ++visit)
            fixture.processorSpeech.transcriber->fail(Error(QStringLiteral("Stopped by the test.")));
        fixture.processorSpeech.transcriber->hold();
    }
    ~HeldWorker()
    {
        fixture_.processorSpeech.transcriber->release();
        if (fixture_.session)
            ControllerFixture::waitUntil([this] { return !fixture_.session->worker().isDraining(); });
    }
    HeldWorker(const HeldWorker&) = delete;
    HeldWorker& operator=(const HeldWorker&) = delete;

private:
    ControllerFixture& fixture_;
};

// The CRM holds each search whose text holds a held reference until it is let go; `answer` gives
// every search's answer.
class HeldSearches {
public:
    explicit HeldSearches(fakes::FakeHttpServer::Handler answer) : answer_(std::move(answer)) { }

    fakes::FakeHttpServer::Handler handler()
    {
        return [this](const fakes::RecordedRequest& request) {
            const QString asked = QString::fromUtf8(request.body);
            std::unique_lock held(lock_);
            ++arrived_;
            changed_.notify_all();
            // Bounded, so that a fault shows as a failed expectation rather than a hang.
            changed_.wait_for(held, std::chrono::seconds(20), [&] {
                return std::none_of(
                    holding_.begin(), holding_.end(), [&](const QString& text) { return asked.contains(text); });
            });
            return answer_(request);
        };
    }
    void hold(const QString& text)
    {
        std::lock_guard held(lock_);
        holding_.insert(text);
    }
    void letGo(const QString& text)
    {
        std::lock_guard held(lock_);
        holding_.erase(text);
        changed_.notify_all();
    }
    // Lets every held search go, and any that comes later.
    void letAllGo()
    {
        std::lock_guard held(lock_);
        holding_.clear();
        changed_.notify_all();
    }
    int arrived()
    {
        std::lock_guard held(lock_);
        return arrived_;
    }

private:
    fakes::FakeHttpServer::Handler answer_;
    std::mutex lock_;
    std::condition_variable changed_;
    std::set<QString> holding_;
    int arrived_ = 0;
};

// A controller with a CRM token, and the rep's owner id when one is given, settled after its start.
inline SessionViewModel& connected(ControllerFixture& fixture, const char* ownerID = nullptr)
{
    fixture.keychain->put("hubspot-token", "pat-1");
    if (ownerID)
        fixture.keychain->put("owner-id", ownerID);
    SessionViewModel& session = fixture.make();
    ControllerFixture::settle();
    return session;
}

} // namespace kestrove::test
