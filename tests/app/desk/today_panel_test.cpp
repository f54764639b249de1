#include "today_panel.h"

#include "controller_fixture.h"

#include "controller/filing_state.h"
#include "fake_hubspot.h"
#include "pipeline/session_queue.h"
#include "pipeline/session_worker.h"
#include "support/data_root.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>

namespace kestrove {
namespace {

QStringList texts(const std::vector<TodayPanel::Tally>& tallies)
{
    QStringList list;
    for (const TodayPanel::Tally& tally : tallies)
        list << tally.text;
    return list;
}

QueueStatus queue(int waiting, bool working, int needingConfirmation = 0, int failed = 0)
{
    return { waiting, working, needingConfirmation, failed };
}

TEST(TodayPanel, TalliesInOrderEachOnlyWhenThereIsOne)
{
    const struct {
        const char* name;
        qint64 filed;
        QueueStatus queue;
        qint64 confirmations;
        QStringList texts;
    } cases[] = {
        { "one of each, two waiting and one in the works", 1, queue(2, true), 1,
            { QStringLiteral("1 visit filed"), QStringLiteral("3 being written"), QStringLiteral("1 needs a deal") } },
        { "plurals", 2, queue(1, false), 3,
            { QStringLiteral("2 visits filed"), QStringLiteral("1 being written"), QStringLiteral("3 need a deal") } },
        { "only the one in the works", 0, queue(0, true), 0, { QStringLiteral("1 being written") } },
        { "gaps close up", 12, queue(0, false), 2,
            { QStringLiteral("12 visits filed"), QStringLiteral("2 need a deal") } },
        // Left over from an earlier run: visits waiting for their deal are tallied by their cards
        // alone, but a visit that did not file is always said.
        { "only unconfirmed entries", 0, queue(0, false, 2, 0), 0, {} },
        { "only failed and unconfirmed entries", 0, queue(0, false, 2, 1), 0, { QStringLiteral("1 didn't file") } },
        { "every tally", 1, queue(0, true, 1, 2), 1,
            { QStringLiteral("1 visit filed"), QStringLiteral("1 being written"), QStringLiteral("1 needs a deal"),
                QStringLiteral("2 didn't file") } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(texts(TodayPanel::tallies(c.filed, c.queue, c.confirmations)), c.texts);
    }
}

// The tally that opens the sheet says what it counts; the others open nothing and have no tip.
TEST(TodayPanel, TheTallyOfVisitsThatDidNotFileSaysWhatItCounts)
{
    const std::vector<TodayPanel::Tally> tallies = TodayPanel::tallies(1, queue(0, true, 1, 2), 1);
    ASSERT_EQ(tallies.size(), 4u);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(tallies[i].text.toStdString());
        EXPECT_FALSE(tallies[i].opensUnplaced);
        EXPECT_EQ(tallies[i].help, QString());
    }
    EXPECT_TRUE(tallies[3].opensUnplaced);
    EXPECT_EQ(tallies[3].help, QStringLiteral("Visits that didn't file — try them again"));
}

// Why visits being written wait, each reason as filing stored it, one a line.
TEST(TodayPanel, TheReasonsVisitsWaitAreSaidAsStored)
{
    QueueStatus waiting = queue(2, false);
    EXPECT_EQ(TodayPanel::waiting(waiting), QString());
    waiting.waitingReasons = QStringList { QStringLiteral("HubSpot returned 500: Not this time") };
    EXPECT_EQ(TodayPanel::waiting(waiting), QStringLiteral("HubSpot returned 500: Not this time"));
    waiting.waitingReasons << QStringLiteral("Not connected to HubSpot");
    EXPECT_EQ(TodayPanel::waiting(waiting),
        QStringLiteral("HubSpot returned 500: Not this time\nNot connected to HubSpot"));
}

TEST(TodayPanel, LastFiled)
{
    EXPECT_FALSE(TodayPanel::last(std::nullopt));
    EXPECT_EQ(TodayPanel::last(QStringLiteral("Jane Smith")), QStringLiteral("Last: Jane Smith"));
    EXPECT_EQ(TodayPanel::last(QStringLiteral("LFCYDJ")), QStringLiteral("Last: LFCYDJ"));
}

// New reasons are told as they come, each once: not those there as the panel starts following the
// controller, nor the same again as more visits wait for them or as a visit tried again is put back
// to wait for them, nor their going; once nothing is being written, a reason is new again.
TEST(TodayPanelModel, NewReasonsAreToldAsTheyCome)
{
    test::ControllerFixture fixture;
    SessionViewModel& session = fixture.make();
    FilingState& filing = *session.filing();
    const QString offline = QStringLiteral("Not connected to HubSpot");
    const QString engine = QStringLiteral("The writing engine is starting — this one will be written up when it's ready.");
    const auto waitingFor = [](int waiting, const QStringList& reasons, bool working = false) {
        QueueStatus status = queue(waiting, working);
        status.waitingReasons = reasons;
        return status;
    };
    filing.setQueue(waitingFor(1, { offline }));
    TodayPanelModel model;
    QSignalSpy told(&model, &TodayPanelModel::newReasons);
    model.setSession(&session);
    EXPECT_EQ(told.count(), 0);

    const struct {
        const char* name;
        QueueStatus queue;
        bool told;
    } steps[] = {
        { "another visit waits for the same reason", waitingFor(2, { offline }), false },
        { "both are tried again", waitingFor(1, {}, true), false },
        { "and put back for it", waitingFor(2, { offline }), false },
        { "a second reason joins", waitingFor(2, { offline, engine }), true },
        { "the first goes", waitingFor(1, { engine }), false },
        { "all filed", waitingFor(0, {}), false },
        { "a reason comes again", waitingFor(1, { engine }), true },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        told.clear();
        filing.setQueue(step.queue);
        EXPECT_EQ(told.count(), step.told ? 1 : 0);
    }
}

// A visit is counted once: from the moment it shows as filed it is no longer being written, though
// the CRM is still taking its deal's properties.
TEST(TodayPanelModel, AFiledVisitIsNotAlsoBeingWrittenWhileItsDealsPropertiesAreWritten)
{
    test::AnswerGate properties; // holds the deal's properties at the fake while closed
    std::atomic<bool> writing = false; // they have come
    test::ControllerFixture fixture;
    // Opened however the test ends, before the fake goes.
    const std::unique_ptr<test::AnswerGate, void (*)(test::AnswerGate*)> opened(
        &properties, [](test::AnswerGate* gate) { gate->open(); });
    fixture.keychain->put("hubspot-token", "pat-1");
    fixture.hubspot.putDeal("101", { { "dealname", "ABC123 - Jo Smith" }, { "hs_is_closed", "false" } });
    fixture.hearAVisit();
    fixture.hubspot.setGate([&](const fakes::RecordedRequest& request) -> std::optional<fakes::Answer> {
        if (request.method == "PATCH"
            && request.json()["properties"].toObject().contains("notes_to_add_sales_promise")) {
            writing = true;
            properties.wait();
        }
        return std::nullopt;
    });
    // With a promise, which the deal's properties carry.
    const std::optional<QueuedSession> visit = test::queueAToneVisit(QStringLiteral("101"));
    ASSERT_TRUE(visit);
    ASSERT_TRUE(
        SessionQueue(DataRoot::path()).commit(visit->id, QStringLiteral("Full tank"), std::nullopt, std::nullopt));
    SessionViewModel& session = fixture.make();
    TodayPanelModel model;
    model.setSession(&session);
    const auto shown = [&model] {
        QStringList texts;
        for (const QVariant& tally : model.tallies())
            texts << tally.toMap().value(QStringLiteral("text")).toString();
        return texts;
    };

    ASSERT_TRUE(test::ControllerFixture::waitUntil([&] { return session.filing()->filedToday() == 1; }));
    ASSERT_TRUE(test::ControllerFixture::waitUntil([&] { return writing.load(); }));
    test::ControllerFixture::settle();
    EXPECT_TRUE(session.worker().isDraining()) << "the deal's properties are still being written";
    EXPECT_EQ(shown(), QStringList { QStringLiteral("1 visit filed") });

    properties.open();
    ASSERT_TRUE(test::ControllerFixture::waitUntil([&] { return !session.worker().isDraining(); }));
    test::ControllerFixture::settle();
    EXPECT_EQ(shown(), QStringList { QStringLiteral("1 visit filed") });
}

} // namespace
} // namespace kestrove
