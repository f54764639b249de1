// The stage's demo dealership, read through the CRM client the application uses, so that every
// screen drawn on the stage has something to show.

#include "stage.h"

#include "accounts/backend.h"
#include "hubspot/hubspot_client.h"
#include "pipeline/session_worker.h"
#include "scripted_model.h"
#include "scripted_transcriber.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <QCoro/QCoroSignal>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

namespace kestrove {
namespace {

using stage::Stage;
using stage::StageBackend;

class StageTest : public ::testing::Test {
protected:
    Stage stage { { QDir(test::dataRoot()).filePath(QStringLiteral("stage")), {} } };
    HubSpotClient crm { StageBackend::crmToken, stage.services().hubspotApi };
    QDateTime todayStart = QDate::currentDate().startOfDay();
};

TEST_F(StageTest, TheDemoDayReadsAsTheScreensAskForIt)
{
    const std::optional<HubSpotDeal> demo = test::await(crm.car(Stage::demoReference));
    ASSERT_TRUE(demo);
    EXPECT_EQ(demo->id(), Stage::demoDeal);
    EXPECT_EQ(demo->customerName(), QStringLiteral("Jo Smith"));

    const auto bookings = test::await(crm.bookings(todayStart, todayStart.addDays(1), QStringLiteral("5002"),
        QStringLiteral("QLD"), 100));
    EXPECT_EQ(bookings.size(), 8u);
    const auto waiting = test::await(crm.waitingNow(20));
    ASSERT_EQ(waiting.size(), 3u);
    EXPECT_TRUE(std::any_of(waiting.begin(), waiting.end(),
        [](const HubSpotClient::Waiting& customer) { return customer.customer == Stage::markupName; }));

    const auto followUps = test::await(crm.followUps(QStringLiteral("5002"), 7, 50));
    EXPECT_GE(followUps.people.size(), 6u);
    const auto sold = test::await(crm.dealsSold(QDate(todayStart.date().year(), todayStart.date().month(), 1).startOfDay(),
        std::nullopt, std::nullopt, std::nullopt, 200, false, std::nullopt));
    EXPECT_EQ(sold.size(), 11u);
    EXPECT_TRUE(std::any_of(sold.begin(), sold.end(), [](const HubSpotDeal& deal) { return deal.extras.isInHouseFinance(); }));
    const auto local = test::await(crm.dealsSold(QDate(todayStart.date().year(), todayStart.date().month(), 1).startOfDay(),
        std::nullopt, std::nullopt, QStringLiteral("QLD"), 200, true, std::nullopt));
    EXPECT_EQ(local.size(), 5u);
    EXPECT_EQ(test::await(crm.salesPeople()).size(), 6u);
    EXPECT_EQ(test::await(crm.site(QStringLiteral("5004"))), QStringLiteral("NSW"));
}

TEST_F(StageTest, TheCrmServesOnlyTheTokenTheBackendLends)
{
    HubSpotClient stranger(QStringLiteral("someone-else"), stage.services().hubspotApi);
    EXPECT_THROW(test::await(stranger.deal(Stage::demoDeal)), HubSpotError);
    const Backend backend(stage.services().backendHome, stage.services().backendKey);
    const auto lent = test::await(backend.post(QStringLiteral("functions/v1/hubspot/token"),
        QJsonObject { { "seat_key", stage.seatKey(Stage::repEmail) } }));
    EXPECT_EQ(QJsonDocument::fromJson(lent.body).object().value("token").toString(), StageBackend::crmToken);
}

TEST_F(StageTest, FilingLeavesTheNoteTheFilesAndTheDispositionOnTheDeal)
{
    QTemporaryDir folder;
    QFile audio(folder.filePath(QStringLiteral("visit.m4a")));
    ASSERT_TRUE(audio.open(QIODevice::WriteOnly));
    audio.write("audio bytes");
    audio.close();
    const QString file = test::await(crm.uploadFile(audio.fileName(), std::nullopt, QStringLiteral("/Visits")));
    test::await(crm.createNote(QStringLiteral("<p>Promise: tint</p>"), Stage::demoDeal, { file }));
    test::await(crm.updateDeal(Stage::demoDeal, { { "marketplace___follow_up_disposition", "Deposit paid" } }));

    const auto notes = stage.crm().notesOn(Stage::demoDeal);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].properties.value("hs_note_body").toString(), QStringLiteral("<p>Promise: tint</p>"));
    EXPECT_EQ(notes[0].properties.value("hs_attachment_ids").toString(), file);
    const auto files = stage.crm().storedFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].name, QStringLiteral("visit.m4a"));
    EXPECT_EQ(files[0].bytes, QByteArray("audio bytes"));
    EXPECT_EQ(stage.crm().dealProperties(Stage::demoDeal)->value("marketplace___follow_up_disposition").toString(),
        QStringLiteral("Deposit paid"));
}

// The CRM stored the visit's note but its answer was lost; the next start looks for the note on the
// deal by the visit's mark, finds it and files the visit with it, writing nothing up again.
TEST_F(StageTest, ANoteStoredWithItsAnswerDroppedIsFoundAtTheNextStart)
{
    QueuedSession visit;
    visit.id = QUuid::createUuid();
    visit.recordingURL = QUrl::fromLocalFile(test::inRoot(QStringLiteral("Recordings/visit.m4a")));
    visit.recordedAt = QDateTime::currentDateTimeUtc();
    visit.state = QueuedSession::State::waiting;
    visit.attempts = 1;
    QueuedSession::Filing& filing = visit.filing;
    filing.settledDealID = Stage::demoDeal;

    // The run that sent it: the files went up, the note was marked sent, and its answer was dropped.
    QTemporaryDir folder;
    QFile audio(folder.filePath(QStringLiteral("visit-trimmed.m4a")));
    ASSERT_TRUE(audio.open(QIODevice::WriteOnly));
    audio.write("audio bytes");
    audio.close();
    filing.audioFileID = test::await(crm.uploadFile(audio.fileName(), std::nullopt, SessionProcessor::crmFolder));
    filing.transcriptFileID = test::await(crm.uploadFile(audio.fileName(), QStringLiteral("visit-transcript.txt"),
        SessionProcessor::crmFolder));
    filing.audioStarted = filing.transcriptStarted = filing.noteStarted = true;
    std::atomic<bool> armed = true;
    stage.crm().afterStore([&](const fakes::FakeHubSpot::Stored& stored) -> std::optional<fakes::Answer> {
        if (stored.kind == QLatin1String("note") && armed.exchange(false))
            return fakes::Answer::dropped();
        return std::nullopt;
    });
    EXPECT_THROW(test::await(crm.createNote(QStringLiteral("<p>Jo drove the Hilux.</p><!-- ")
                                     + SessionProcessor::noteMark(visit.id) + QStringLiteral(" -->"),
                     Stage::demoDeal, { *filing.audioFileID, *filing.transcriptFileID })),
        HubSpotError);
    stage.crm().afterStore({});
    const auto sent = stage.crm().notesOn(Stage::demoDeal);
    ASSERT_EQ(sent.size(), 1u);

    // The next start, whose engines would fail if the visit were written up again.
    const QString root = test::inRoot(QStringLiteral("next start"));
    const auto queue = std::make_shared<SessionQueue>(root);
    ASSERT_TRUE(queue->add(visit));
    const auto transcriber = std::make_shared<test::ScriptedTranscriber>();
    transcriber->fail(Error(QStringLiteral("Not to be transcribed again.")));
    const auto model = std::make_shared<fakes::ScriptedModel>();
    model->setFallback(fakes::ModelReply::badResponse());
    SessionWorker worker(queue,
        SessionProcessor { transcriber, model, AudioTrimmer {}, GapDetectorSettings::defaults(), true, false, false },
        QDir(root).filePath(QStringLiteral("Processed")), QDir(root).filePath(QStringLiteral("Recordings")),
        StorageWarden {}, []() -> QCoro::Task<std::optional<QString>> { co_return StageBackend::crmToken; });
    worker.setClientMaker([&](const QString& token) { return HubSpotClient(token, stage.services().hubspotApi); });
    worker.setArchiveRoot(QDir(root).filePath(QStringLiteral("Archive")));
    worker.wake();
    if (worker.isDraining())
        QCoro::waitFor(qCoro(&worker, &SessionWorker::drainEnded));

    ASSERT_EQ(queue->all().size(), 1u);
    const QueuedSession filed = queue->all().front();
    EXPECT_EQ(filed.state, QueuedSession::State::filed) << filed.detail.value_or("-").toStdString();
    EXPECT_EQ(filed.filing.noteID, sent[0].id);
    EXPECT_EQ(stage.crm().notesOn(Stage::demoDeal).size(), 1u);
    EXPECT_TRUE(transcriber->calls().empty());
    EXPECT_EQ(model->count(), 0);
}

} // namespace
} // namespace kestrove
