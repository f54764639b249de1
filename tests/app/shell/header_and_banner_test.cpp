#include "controller_fixture.h"
#include "header.h"
#include "setup_banner.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace kestrove {
namespace {

using Tone = Header::Tone;
using Tier = SeatSession::Tier;

QueueStatus queueOf(int waiting, bool working, int needingConfirmation, int failed)
{
    return { waiting, working, needingConfirmation, failed };
}

TEST(Header, BrandBySite)
{
    const struct {
        std::optional<QString> site;
        const char* mark;
        const char* text;
    } cases[] = {
        { std::nullopt, "Halvane", "HALVANE" },
        { "QLD", "HalvaneQLD", "HALVANE QLD" },
        { "NSW", "HalvaneNSW", "HALVANE NSW" },
        { "VIC", "HalvaneVIC", "HALVANE VIC" },
        { "WA", "Halvane", "HALVANE WA" },
        { "qld", "Halvane", "HALVANE qld" }, // compared exactly
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.site.value_or("(none)").toStdString());
        EXPECT_EQ(Header::mark(c.site), c.mark);
        EXPECT_EQ(Header::brandText(c.site), c.text);
    }
}

TEST(Header, StatusForm)
{
    using Status = Header::Status;
    const struct {
        bool recording;
        bool paused;
        QueueStatus queue;
        Status status;
    } cases[] = {
        { true, false, queueOf(2, true, 1, 1), Status::recording },
        { false, true, queueOf(0, false, 0, 0), Status::recording },
        { false, false, queueOf(0, false, 0, 0), Status::readiness },
        { false, false, queueOf(1, false, 0, 0), Status::queue },
        { false, false, queueOf(0, true, 0, 0), Status::queue },
        { false, false, queueOf(0, false, 0, 1), Status::queue },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Header::status(c.recording, c.paused, c.queue), c.status)
            << c.recording << c.paused << c.queue.summary().toStdString();
}

TEST(Header, RecordingPill)
{
    EXPECT_EQ(Header::recordingPill(false), (Header::Pill { "Recording", Tone::recording, true, false }));
    EXPECT_EQ(Header::recordingPill(true), (Header::Pill { "Paused", Tone::secondary, false, false }));
}

TEST(Header, QueuePill)
{
    const struct {
        QueueStatus queue;
        Header::Pill pill;
    } cases[] = {
        // Waiting or working visits give the rep nothing to place.
        { queueOf(1, false, 0, 0), { "1 waiting", Tone::secondary, false, false } },
        { queueOf(2, true, 0, 0), { "Filing, 2 waiting", Tone::accent, true, false } },
        { queueOf(0, false, 1, 0), { "1 needs a deal", Tone::warning, false, true } },
        { queueOf(0, true, 1, 0), { "1 needs a deal", Tone::warning, true, true } },
        { queueOf(0, false, 1, 1), { "1 needs a deal", Tone::recording, false, true } },
        { queueOf(0, false, 0, 2), { "2 didn't file", Tone::recording, false, true } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pill.text.toStdString());
        EXPECT_EQ(Header::queuePill(c.queue), c.pill);
    }
}

TEST(Header, Bell)
{
    const struct {
        qsizetype losses;
        Tier tier;
        bool bell;
        const char* badge;
    } cases[] = {
        { 0, Tier::manager, false, "" },
        { 1, Tier::bridgetop, true, "" },
        { 2, Tier::bridgetop, true, "2" },
        { 12, Tier::manager, true, "12" },
        { 3, Tier::recorder, false, "3" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.losses);
        EXPECT_EQ(Header::showsBell(c.losses, c.tier), c.bell);
        EXPECT_EQ(Header::badge(c.losses), c.badge);
    }
}

TEST(Header, Background)
{
    EXPECT_FALSE(Header::solidChrome(true, Style::Accent::kestrove));
    EXPECT_TRUE(Header::solidChrome(true, Style::Accent::forest));
    EXPECT_FALSE(Header::solidChrome(false, Style::Accent::forest));
}

TEST(HeaderModel, FollowsTheControllerAndTheSeat)
{
    test::ControllerFixture fixture;
    SessionViewModel& session = fixture.make();
    HeaderModel header;
    header.setSession(&session);
    QSignalSpy changes(&header, &HeaderModel::changed);

    EXPECT_EQ(header.statusName(), "readiness");
    session.filing()->setQueue(queueOf(0, false, 1, 0));
    EXPECT_EQ(header.statusName(), "queue");
    EXPECT_EQ(header.queueText(), "1 needs a deal");
    EXPECT_EQ(header.queueColour(), Style::shared()->warningColour());
    EXPECT_TRUE(header.queueEnabled());

    session.floor()->setMySite(QStringLiteral("VIC"));
    EXPECT_EQ(header.mark(), "HalvaneVIC");
    EXPECT_EQ(header.brandText(), "HALVANE VIC");

    VASWatch::Loss loss;
    loss.id = QStringLiteral("d-1|Tint");
    VASWatch::Loss other = loss;
    other.id = QStringLiteral("d-2|Tint");
    session.pay()->setVasLosses({ loss, other });
    EXPECT_FALSE(header.showsBell()) << "nobody signed in: a recorder's tier";
    fixture.signIn({ "Sam", std::nullopt, "Northside", std::nullopt, Tier::bridgetop });
    EXPECT_TRUE(header.showsBell());
    EXPECT_EQ(header.badge(), "2");
    EXPECT_GE(changes.count(), 4);
}

TEST(SetupBanner, TextsByStage)
{
    using Stage = LocalRuntime::Stage;
    const QString setting = QStringLiteral("Setting up Kestrove");
    const QString engine = QStringLiteral("Downloading the engine");
    const QString model = QStringLiteral("Downloading the model — this happens once");
    using Texts = SetupBanner::Texts;
    const struct {
        const char* name;
        Stage stage;
        Texts texts;
    } cases[] = {
        { "engine at 0", Stage::fetchingEngine(0), { true, true, false, setting, engine, 0, "0%" } },
        { "engine at 0.427", Stage::fetchingEngine(0.427), { true, true, false, setting, engine, 0.427, "42%" } },
        { "engine at 0.999", Stage::fetchingEngine(0.999), { true, true, false, setting, engine, 0.999, "99%" } },
        { "engine at 1", Stage::fetchingEngine(1), { true, true, false, setting, engine, 1, "100%" } },
        { "model at 0", Stage::fetchingBrain(0), { true, true, false, setting, model, 0, "0%" } },
        { "model at 0.427", Stage::fetchingBrain(0.427), { true, true, false, setting, model, 0.427, "42%" } },
        { "model at 0.999", Stage::fetchingBrain(0.999), { true, true, false, setting, model, 0.999, "99%" } },
        { "model at 1", Stage::fetchingBrain(1), { true, true, false, setting, model, 1, "100%" } },
        { "failed", Stage::failed("The model did not install."),
            { true, false, true, "Setup didn't finish", "The model did not install.", 0, "" } },
        { "waiting", Stage::waiting(), {} },
        { "starting", Stage::starting(), {} },
        { "ready", Stage::ready(), {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Texts texts = SetupBanner::texts(c.stage);
        EXPECT_EQ(texts.shown, c.texts.shown);
        EXPECT_EQ(texts.downloading, c.texts.downloading);
        EXPECT_EQ(texts.failed, c.texts.failed);
        EXPECT_EQ(texts.headline, c.texts.headline);
        EXPECT_EQ(texts.detail, c.texts.detail);
        EXPECT_EQ(texts.fraction, c.texts.fraction);
        EXPECT_EQ(texts.percent, c.texts.percent);
    }
}

} // namespace
} // namespace kestrove
