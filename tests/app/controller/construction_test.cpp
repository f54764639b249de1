#include "controller_fixture.h"

#include "audio/customer_bench.h"
#include "audio/session_recorder.h"
#include "audio/whisper_transcriber.h"
#include "boards/vas_watch.h"
#include "hubspot/deal_cache.h"
#include "pipeline/session_processor.h"
#include "pipeline/session_queue.h"
#include "pipeline/session_worker.h"
#include "pipeline/storage_warden.h"

#include <QSettings>

#include <gtest/gtest.h>

#include <map>

namespace kestrove {
namespace {

TEST(ControllerConstruction, BuildsTheCoreInTheDataFolderWithTheStartingFields)
{
    test::ControllerFixture fixture;
    SessionViewModel& session = fixture.make();

    EXPECT_EQ(session.support(), test::dataRoot());
    EXPECT_EQ(session.queueStore().filePath(), test::dataRoot() + "/queue.json");
    EXPECT_EQ(session.dealCache().file(), std::optional<QString>(test::dataRoot() + "/deal-cache.json"));
    EXPECT_EQ(session.vasWatch().file(), test::dataRoot() + "/vas-watch.json");
    EXPECT_EQ(session.recorder().openingSeconds(), 45);

    EXPECT_TRUE(session.desk()->state().isIdle());
    EXPECT_FALSE(session.desk()->isPaused());
    const std::vector<QuoteLine> worksheet { { "Trade-in", 0, true }, { "Discount", 0, true },
        { "Full tank", 0, false }, { "Additional", 0, false } };
    EXPECT_EQ(session.build()->worksheet(), worksheet);
    EXPECT_EQ(session.build()->terms(), Repayment(0.0789, 5, 500));
    const CommissionPlan& plan = session.build()->plan();
    EXPECT_EQ(plan.marginUnder, 250);
    EXPECT_EQ(plan.marginOver, 750);
    EXPECT_EQ(plan.threshold, 35000);
    EXPECT_EQ(plan.vasMarginRate, 0.5);
    EXPECT_EQ(plan.vasMarginRates.size(), 10);
    EXPECT_EQ(plan.vasMarginRates.value("Detailing"), 0.63);
    EXPECT_EQ(plan.typicalPrices.size(), 9);
    EXPECT_FALSE(plan.typicalPrices.contains("Detailing"));
    EXPECT_EQ(plan.typicalPrices.value("Warranty"), 2149);
    EXPECT_EQ(plan.financeIncome, 1500);
    const std::vector<CommissionPlan::Step> ladder { { 10000, 0.025 }, { 20000, 0.05 }, { 30000, 0.075 },
        { 40000, 0.1 }, { 50000, 0.125 } };
    EXPECT_EQ(plan.ladder, ladder);
    EXPECT_EQ(session.filing()->queue(), QueueStatus());
    EXPECT_EQ(session.pay()->score(), RepScore::unknown());
    EXPECT_TRUE(session.readiness()->checks().empty());
}

// The fixture replaces the speech and the model, so here the application's own values are read
// as the controller builds its processor and its worker's warden.
TEST(ControllerConstruction, TheApplicationProcessesWithItsOwnSettingsAndKeepsRecordingsADay)
{
    const SessionViewModel::Speech speech = SessionViewModel::whisper();
    const auto* transcriber = dynamic_cast<const WhisperTranscriber*>(speech.transcriber.get());
    ASSERT_TRUE(transcriber);
    EXPECT_EQ(transcriber->modelName(), "small.en");
    const SessionProcessor processor = SessionViewModel::processor(speech.transcriber, nullptr);
    EXPECT_EQ(processor.transcriber, speech.transcriber);
    EXPECT_EQ(processor.trimmer.sampleRate, 44100);
    EXPECT_EQ(processor.trimmer.bitRate, 64000);
    EXPECT_TRUE(processor.correctsMisheardModels);
    EXPECT_FALSE(processor.filtersDistantSpeech);
    EXPECT_FALSE(processor.savesWriteUpToDownloads);
    const StorageWarden warden = SessionViewModel::warden();
    EXPECT_EQ(warden.retention, 86400);
    EXPECT_EQ(warden.budgetBytes, 5000000000);
}

TEST(ControllerConstruction, StartsTheWorkerOnceTheConstructorHasReturned)
{
    test::ControllerFixture fixture;
    SessionViewModel& session = fixture.make();
    bool working = false;
    QObject::connect(&session, &SessionViewModel::working, [&] { working = true; });
    EXPECT_FALSE(working);
    EXPECT_TRUE(test::ControllerFixture::waitUntil([&] { return working; }));
}

TEST(ControllerConstruction, ADeskWhoseQueueIsHeldElsewhereSaysSo)
{
    test::ControllerFixture fixture;
    SessionViewModel& first = fixture.make();
    EXPECT_TRUE(first.desk()->state().isIdle());
    SessionViewModel second(fixture.environment());
    EXPECT_EQ(second.desk()->state(), AppState::failed(SessionQueue::alreadyOpen));
}

struct StartingSettings {
    const char* name;
    std::map<QString, QString> keychain;
    std::optional<QString> accent; // the user default
    QString pastedKey;
    QString repName;
    QString ownerID;
    bool solidBackground;
    Style::Appearance appearance;
    Style::Accent expectedAccent;
};

TEST(ControllerConstruction, ReadsEachSettingFromTheKeychainAndTheUserDefaults)
{
    const std::vector<StartingSettings> cases {
        { "first run", {}, std::nullopt, "", "", "", true, Style::Appearance::system, Style::Accent::kestrove },
        { "everything stored",
            { { "hubspot-token", "pat-1" }, { "rep-name", "Ann Lee" }, { "owner-id", "77" },
                { "solid-background", "1" }, { "appearance", "dark" } },
            "forest", "pat-1", "Ann Lee", "77", true, Style::Appearance::dark, Style::Accent::forest },
        { "solid background off", { { "solid-background", "0" }, { "appearance", "light" } }, "pink", "", "", "", false,
            Style::Appearance::light, Style::Accent::pink },
        { "solid background of another text", { { "solid-background", "yes" } }, std::nullopt, "", "", "", false,
            Style::Appearance::system, Style::Accent::kestrove },
        { "appearance differing by a capital", { { "appearance", "Dark" } }, "Forest", "", "", "", true,
            Style::Appearance::system, Style::Accent::kestrove },
    };
    for (const StartingSettings& each : cases) {
        SCOPED_TRACE(each.name);
        test::ControllerFixture fixture;
        for (const auto& [item, value] : each.keychain)
            fixture.keychain->put(item, value);
        QSettings defaults(QStringLiteral("Kestrove"), QStringLiteral("Kestrove"));
        defaults.remove(QStringLiteral("accent"));
        if (each.accent)
            defaults.setValue(QStringLiteral("accent"), *each.accent);
        defaults.sync();

        SessionViewModel& session = fixture.make();
        EXPECT_EQ(session.settings()->pastedKey(), each.pastedKey);
        EXPECT_EQ(session.readiness()->hubSpotToken(), each.pastedKey);
        EXPECT_EQ(session.settings()->repName(), each.repName);
        EXPECT_EQ(session.settings()->ownerID(), each.ownerID);
        EXPECT_EQ(session.settings()->solidBackground(), each.solidBackground);
        EXPECT_EQ(session.settings()->appearance(), each.appearance);
        EXPECT_EQ(session.settings()->accent(), each.expectedAccent);
    }
}

TEST(ControllerConstruction, ReadsTheKeychainAndTheUserDefaultsButWritesNeither)
{
    test::ControllerFixture fixture;
    fixture.keychain->put("rep-name", "Ann Lee");
    fixture.keychain->put("solid-background", "0");
    SessionViewModel& session = fixture.make();
    test::ControllerFixture::settle();
    test::await(Keychain::flushed());
    EXPECT_EQ(fixture.keychain->writes(), 0);
    EXPECT_EQ(fixture.keychain->item("rep-name"), QString("Ann Lee"));
    EXPECT_FALSE(QSettings(QStringLiteral("Kestrove"), QStringLiteral("Kestrove")).contains("accent"));
    EXPECT_EQ(session.settings()->repName(), "Ann Lee");
}

} // namespace
} // namespace kestrove
