#pragma once

// A controller at the desk: connected to the fake CRM with a rep chosen, a microphone the test
// feeds, and a worker that stops at its first transcription until the test ends, so that the queue
// shows what the desk put there. The fake CRM keeps a few deals that its searches find as the CRM
// does (a deal matches when a word of its name begins with the searched text).

#include "controller_fixture.h"
#include "synthetic_input.h"

#include "audio/customer_bench.h"
#include "audio/session_recorder.h"
#include "pipeline/session_queue.h"
#include "pipeline/session_worker.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

namespace kestrove::test {

class DeskTest : public ::testing::Test {
public:
    static constexpr qint64 bufferFrames = 4096;

    ControllerFixture fixture;
    SessionViewModel* session = nullptr;

    // What a test puts in place before the controller is made.
    virtual void beforeMake() { }

    void SetUp() override
    {
        fixture.keychain->put("hubspot-token", "pat-1");
        fixture.keychain->put("rep-name", "Sam Reps");
        fixture.keychain->put("owner-id", "77");
        for (int visit = 0; visit < 10; ++visit)
            fixture.processorSpeech.transcriber->fail(Error(QStringLiteral("Stopped by the test.")));
        fixture.processorSpeech.transcriber->hold();
        fixture.hubspot.handle("POST", fakes::FakeHubSpot::dealSearch, dealSearch());
        beforeMake();
        session = &fixture.make();
        ControllerFixture::settle();
    }

    void TearDown() override
    {
        // The worker files nothing: each visit it takes fails at its transcription.
        fixture.processorSpeech.transcriber->release();
        ControllerFixture::waitUntil([&] { return !session->worker().isDraining(); });
    }

    // A deal in the fake CRM, found by its name's words and read by its id, with `more` properties.
    void addDeal(const QString& id, const QString& name, const QJsonObject& more = {})
    {
        QJsonObject properties { { "dealname", name }, { "hs_is_closed", "false" } };
        for (auto property = more.begin(); property != more.end(); ++property)
            properties.insert(property.key(), property.value());
        deals_->add(fakes::FakeHubSpot::record(id, properties));
        fixture.hubspot.putDeal(id, properties);
    }

    // Hands the recorder `buffers` buffers of a tone, as the microphone would.
    void speak(int buffers)
    {
        for (int i = 0; i < buffers; ++i) {
            fixture.input->push(sineBuffer(bufferFrames, 48000, 0.5, 1, spoken_));
            spoken_ += bufferFrames;
        }
    }

    // The fake CRM's deal search, for a test that wraps it in a handler of its own.
    fakes::FakeHttpServer::Handler dealSearch() const
    {
        return [deals = deals_](const fakes::RecordedRequest& request) { return deals->search(request); };
    }

    // The quit's finishing of every customer at the desk, to its end.
    bool finishAllToTheEnd() const
    {
        bool done = false;
        [](SessionViewModel& session, bool& done) -> QCoro::Task<> {
            co_await session.finishAll();
            done = true;
        }(*session, done);
        return ControllerFixture::waitUntil([&] { return done; });
    }

    CustomerBench& bench() const { return session->bench(); }
    std::vector<QueuedSession> queued() const { return session->queueStore().all(); }

    // Waits until the queue holds `count` visits.
    bool queuedCount(size_t count) const
    {
        return ControllerFixture::waitUntil([&] { return session->queueStore().all().size() >= count; })
            && session->queueStore().all().size() == count;
    }

    std::optional<ActiveCustomer> customer(const QUuid& id) const
    {
        for (const ActiveCustomer& customer : bench().customers()) {
            if (customer.id == id)
                return customer;
        }
        return std::nullopt;
    }

private:
    class Deals {
    public:
        void add(QJsonObject record)
        {
            std::lock_guard held(lock_);
            records_.push_back(std::move(record));
        }

        // Called on the fake's own thread.
        fakes::Answer search(const fakes::RecordedRequest& request)
        {
            std::lock_guard held(lock_);
            QStringList prefixes;
            for (const QJsonValue& group : request.json().value("filterGroups").toArray()) {
                const QJsonObject filter = group.toObject().value("filters").toArray().at(0).toObject();
                prefixes << filter.value("value").toString().remove(u'*').toUpper();
            }
            QList<QJsonObject> found;
            for (const QJsonObject& record : records_) {
                const QStringList words = record.value("properties").toObject().value("dealname").toString().split(u' ');
                const bool hit = std::any_of(words.begin(), words.end(), [&](const QString& word) {
                    return std::any_of(prefixes.begin(), prefixes.end(),
                        [&](const QString& prefix) { return !prefix.isEmpty() && word.toUpper().startsWith(prefix); });
                });
                if (hit)
                    found << record;
            }
            return fakes::FakeHubSpot::searchAnswer(found);
        }

    private:
        std::mutex lock_;
        std::vector<QJsonObject> records_;
    };

    std::shared_ptr<Deals> deals_ = std::make_shared<Deals>();
    qint64 spoken_ = 0;
};

} // namespace kestrove::test
