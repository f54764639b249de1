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
#include <cmath>
#include <numbers>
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
