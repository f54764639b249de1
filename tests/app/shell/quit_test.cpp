// The application's quit sequence over a controller on the fakes.

#include "controller_fixture.h"
#include "kestrove_app.h"
#include "synthetic_input.h"

#include "audio/customer_bench.h"
#include "audio/session_recorder.h"
#include "pipeline/session_queue.h"
#include "pipeline/session_worker.h"

#include "support/background.h"

#include <QThreadPool>

#include <gtest/gtest.h>

#include <memory>

namespace kestrove {
namespace {

using test::ControllerFixture;

// The worker stops at each visit's transcription until the test ends, so that the queue shows
// what the desk and the quit put there.
class Quit : public ::testing::Test {
protected:
    virtual void prepareSpeech()
    {
        for (int visit = 0; visit < 10; ++visit)
            fixture.processorSpeech.transcriber->fail(Error(QStringLiteral("Stopped by the test.")));
        fixture.processorSpeech.transcriber->hold();
    }

    void SetUp() override
    {
        fixture.keychain->put("hubspot-token", "pat-1");
        prepareSpeech();
        session = &fixture.make();
        KestroveApp::Options options;
        options.keychain = fixture.keychain;
        options.seatSession = fixture.seat.get();
        options.tasks = QList<StartupTasks::Entry> {};
        options.quit = AppDelegate::Steps {};
        options.quit.leave = [this] { left = true; };
        options.makeController = [this](QObject*) { return session; };
        app = std::make_unique<KestroveApp>(options);
        ASSERT_EQ(app->session(), session);
        ControllerFixture::settle();
    }

    void TearDown() override
    {
        fixture.processorSpeech.transcriber->release();
        ControllerFixture::waitUntil([&] { return !session->worker().isDraining(); });
    }

    // A customer recorded for a while.
    void record()
    {
        ASSERT_TRUE(session->addCustomer(QString(), false));
        speak();
    }

    void speak()
    {
        for (int i = 0; i < 3; ++i) {
            fixture.input->push(test::sineBuffer(4096, 48000, 0.5, 1, spoken));
            spoken += 4096;
        }
    }

    // A customer recorded and finished as the record button does: the visit is queued and its
    // commitments sheet opens, or waits behind the one showing.
    void finishAVisit()
    {
        const size_t before = session->queueStore().all().size();
        record();
        session->toggleRecording();
        ASSERT_TRUE(ControllerFixture::waitUntil([&] { return session->queueStore().all().size() > before; }));
    }

    ControllerFixture fixture;
    SessionViewModel* session = nullptr;
    std::unique_ptr<KestroveApp> app;
    bool left = false;
    qint64 spoken = 0;
};

TEST_F(Quit, CommitsEverySheetAsItsDismissalWouldThenQueuesTheCustomersStillAtTheDesk)
{
    // A visit ended and the rep chose on its sheet; a second ended behind it; a third customer is
    // still being recorded.
    ASSERT_NO_FATAL_FAILURE(finishAVisit());
    BuildState& build = *session->build();
    ASSERT_TRUE(build.confirming());
    const QUuid chosen = build.confirming()->id;
    build.setConfirmingOutcome(QStringLiteral("sold"));
    build.setConfirmingPromise(QStringLiteral("  Full tank on delivery \n"));
    build.setConfirmingLineAmount(0, 4000);
    build.setSalesPromise(QStringLiteral("Mats"));
    ASSERT_NO_FATAL_FAILURE(finishAVisit());
    EXPECT_EQ(build.sheetsWaiting(), 1);
    ASSERT_NO_FATAL_FAILURE(record());

    app->delegate()->quit();
    ASSERT_TRUE(ControllerFixture::waitUntil([&] { return left; }));

    EXPECT_EQ(build.confirming(), std::nullopt);
    EXPECT_EQ(build.sheetsWaiting(), 0);
    const std::vector<QueuedSession> visits = session->queueStore().onDisk();
    ASSERT_EQ(visits.size(), 3u);
    EXPECT_EQ(visits[0].id, chosen);
    EXPECT_EQ(visits[0].outcome, QueuedSession::Outcome::sold);
    EXPECT_EQ(visits[0].salesPromise, "Full tank on delivery");
    const std::vector<QueuedSession::WorksheetLine> agreed { { "Trade-in", 4000, true } };
    EXPECT_EQ(visits[0].worksheet, agreed);
    EXPECT_EQ(visits[1].outcome, std::nullopt);
    EXPECT_EQ(visits[1].salesPromise, "Mats");
    EXPECT_EQ(visits[2].outcome, std::nullopt);
    EXPECT_EQ(visits[2].state, QueuedSession::State::waiting);
    EXPECT_TRUE(session->bench().customers().isEmpty());
}

TEST_F(Quit, AVisitStillBeingJoinedWhenTheSheetsAreCommittedOpensNoSheetAfter)
{
    // The rep stops a customer recorded in two stints and quits at once: the stints are still
    // being joined when the quit takes the sheets and the window goes.
    ASSERT_NO_FATAL_FAILURE(record());
    session->togglePause();
    session->togglePause();
    speak();
    session->build()->setSalesPromise(QStringLiteral("Mats"));
    session->toggleRecording();
    app->delegate()->quit();
    ASSERT_TRUE(ControllerFixture::waitUntil([&] { return left; }));

    // Nothing asks a rep who has no window: the visit keeps what it was queued with.
    EXPECT_EQ(session->build()->confirming(), std::nullopt);
    EXPECT_EQ(session->build()->sheetsWaiting(), 0);
    const std::vector<QueuedSession> visits = session->queueStore().onDisk();
    ASSERT_EQ(visits.size(), 1u);
    EXPECT_EQ(visits[0].salesPromise, "Mats");
    ASSERT_TRUE(visits[0].sourceRecordings);
    EXPECT_EQ(visits[0].sourceRecordings->size(), 2u) << "the visit was not joined";
    EXPECT_EQ(visits[0].state, QueuedSession::State::waiting);
}

// The processor's transcription works on the background pool, as the speech engine does, until it is
// stopped.
class QuitWhileTranscribing : public Quit {
protected:
    void prepareSpeech() override { fixture.processorSpeech.transcriber->block(); }
};

TEST_F(QuitWhileTranscribing, StopsTheTranscriptionStartsNoOtherAndGivesTheVisitBackAsItStood)
{
    ASSERT_NO_FATAL_FAILURE(finishAVisit());
    const QUuid transcribed = session->queueStore().all().front().id;
    ASSERT_TRUE(ControllerFixture::waitUntil([&] { return fixture.processorSpeech.transcriber->calls().size() == 1; }));
    // A customer still at the desk is queued by the quit, and must wait for the next start.
    ASSERT_NO_FATAL_FAILURE(record());

    app->delegate()->quit();
    ASSERT_TRUE(ControllerFixture::waitUntil([&] { return left; }));

    EXPECT_FALSE(session->worker().isDraining());
    EXPECT_TRUE(backgroundPool().waitForDone(0)) << "the transcription goes on after the quit";
    EXPECT_EQ(fixture.processorSpeech.transcriber->calls().size(), 1u) << "the quit started processing";
    const std::vector<QueuedSession> visits = session->queueStore().onDisk();
    ASSERT_EQ(visits.size(), 2u);
    EXPECT_EQ(visits[0].id, transcribed);
    for (const QueuedSession& visit : visits) {
        EXPECT_EQ(visit.state, QueuedSession::State::waiting);
        EXPECT_EQ(visit.attempts, 0);
        EXPECT_EQ(visit.detail, std::nullopt);
    }
}

} // namespace
} // namespace kestrove
