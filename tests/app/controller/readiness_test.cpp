#include "controller_fixture.h"

#include "fake_hubspot.h"
#include "hubspot/hubspot_client.h"
#include "support/error_text.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace kestrove {
namespace {

using fakes::Answer;
using fakes::FakeHubSpot;

struct Row {
    QString name;
    bool isReady;
    std::optional<QString> detail;
    bool operator==(const Row&) const = default;
};

void PrintTo(const Row& row, std::ostream* out)
{
    *out << row.name.toStdString() << (row.isReady ? " ready" : " not ready") << " "
         << row.detail.value_or("-").toStdString();
}

std::vector<Row> rows(const SessionViewModel& session)
{
    std::vector<Row> result;
    for (const ReadinessCheck& check : session.readiness()->checks())
        result.push_back({ check.name, check.isReady, check.detail });
    return result;
}

const QString notConnected = QStringLiteral("HubSpot isn't connected. Ask your manager to connect it in Settings.");

TEST(Readiness, WithoutATokenTheCrmRowReadsNotConnected)
{
    test::ControllerFixture fixture;
    SessionViewModel& session = fixture.make();
    test::await(session.checkReadiness());
    EXPECT_EQ(rows(session),
        std::vector<Row>({ { "Transcription", true, std::nullopt }, { "HubSpot", false, "Not connected" } }));
    EXPECT_EQ(session.readiness()->readinessText(), "Needs setup");
    EXPECT_EQ(session.readiness()->setupProblem(), notConnected);
}

TEST(Readiness, ACrmThatAnswersIsReadyAndTheOwnerIsAskedFor)
{
    test::ControllerFixture fixture;
    fixture.keychain->put("hubspot-token", "pat-1");
    SessionViewModel& session = fixture.make();
    test::await(session.checkReadiness());
    EXPECT_EQ(rows(session),
        std::vector<Row>({ { "Transcription", true, std::nullopt }, { "HubSpot", true, std::nullopt } }));
    EXPECT_EQ(session.readiness()->readinessText(), "Ready");
    EXPECT_EQ(session.readiness()->setupProblem(),
        QString("Add your HubSpot user ID in Settings, or check-ins won't carry your name."));
    EXPECT_EQ(fixture.hubspot.requests("GET", FakeHubSpot::deals).back().header("Authorization"), "Bearer pat-1");

    session.settings()->setOwnerID("11");
    EXPECT_EQ(session.readiness()->setupProblem(), std::nullopt);
}

TEST(Readiness, ACrmThatRefusesTheTokenIsNotReadyWithItsReason)
{
    test::ControllerFixture fixture;
    fixture.hubspot.script("GET", FakeHubSpot::deals, FakeHubSpot::error(401, "Authentication credentials not found."));
    fixture.keychain->put("hubspot-token", "pat-1");
    fixture.keychain->put("owner-id", "11");
    SessionViewModel& session = fixture.make();
    QString refusal;
    try {
        test::await(HubSpotClient("pat-1", fixture.hubspot.base()).check());
    } catch (const std::exception& error) {
        refusal = describeError(error);
    }
    ASSERT_FALSE(refusal.isEmpty());

    test::await(session.checkReadiness());
    EXPECT_EQ(
        rows(session), std::vector<Row>({ { "Transcription", true, std::nullopt }, { "HubSpot", false, refusal } }));
    EXPECT_EQ(session.readiness()->setupProblem(), notConnected);
}

TEST(Readiness, WhileCheckingTheOldRowsStayAndNoProblemIsShown)
{
    test::ControllerFixture fixture;
    fixture.keychain->put("hubspot-token", "pat-1");
    SessionViewModel& session = fixture.make();
    test::await(session.checkReadiness());
    const std::vector<Row> before = rows(session);

    // Up to its first wait, for the CRM's answer.
    session.checkReadiness();
    EXPECT_TRUE(session.readiness()->isCheckingReadiness());
    EXPECT_EQ(session.readiness()->readinessText(), "Checking");
    EXPECT_EQ(session.readiness()->setupProblem(), std::nullopt);
    EXPECT_EQ(rows(session), before);
    EXPECT_TRUE(test::ControllerFixture::waitUntil([&] { return !session.readiness()->isCheckingReadiness(); }));
}

// A speech model that cannot be prepared is not reported as ready.
TEST(Readiness, ASpeechModelThatFailsToPrepareShowsOnTheTranscriptionRow)
{
    test::ControllerFixture fixture;
    fixture.keychain->put("hubspot-token", "pat-1");
    fixture.keychain->put("owner-id", "11");
    fixture.speechFailure = QStringLiteral("Speech model small.en could not be loaded");
    SessionViewModel& session = fixture.make();
    test::await(session.checkReadiness());
    EXPECT_EQ(rows(session),
        std::vector<Row>({ { "Transcription", false, "Speech model small.en could not be loaded" },
            { "HubSpot", true, std::nullopt } }));
    EXPECT_EQ(session.readiness()->readinessText(), "Needs setup");
    EXPECT_EQ(session.readiness()->setupProblem(), QString("Something needs setting up — check Settings."));

    fixture.speechFailure.reset();
    test::await(session.checkReadiness());
    EXPECT_EQ(rows(session),
        std::vector<Row>({ { "Transcription", true, std::nullopt }, { "HubSpot", true, std::nullopt } }));
    EXPECT_EQ(fixture.deskSpeech.prepared, 2);
    EXPECT_EQ(fixture.processorSpeech.prepared, 0);
}

TEST(Readiness, AFailedEngineComesFirstAndItsSettlingChecksAgain)
{
    test::ControllerFixture fixture;
    // Nothing listens on port 1, and there is nothing to download the engine from.
    fixture.runtime = std::make_unique<LocalRuntime>(fixture.runtimeSettings(1));
    SessionViewModel& session = fixture.make();
    EXPECT_FALSE(session.readiness()->setupProblem().value_or(QString()).startsWith("Note writing"));
    fixture.runtime->start();
    ASSERT_TRUE(test::ControllerFixture::waitUntil(
        [&] { return fixture.runtime->stage().kind() == LocalRuntime::Stage::Kind::failed; }));
    const QString message = fixture.runtime->stage().detail().value_or(QString());
    // The stage settled: the checks run without being asked.
    ASSERT_TRUE(test::ControllerFixture::waitUntil(
        [&] { return session.readiness()->checks().size() == 2 && !session.readiness()->isCheckingReadiness(); }));
    EXPECT_EQ(session.readiness()->setupProblem(), "Note writing isn't running: " + message);
}

TEST(Readiness, AnEngineThatBecomesReadyChecksAgain)
{
    test::ControllerFixture fixture;
    SessionViewModel& session = fixture.make();
    test::ControllerFixture::settle();
    EXPECT_TRUE(session.readiness()->checks().empty());
    fixture.runtime->start();
    ASSERT_TRUE(test::ControllerFixture::waitUntil(
        [&] { return session.readiness()->checks().size() == 2 && !session.readiness()->isCheckingReadiness(); }));
    EXPECT_TRUE(fixture.runtime->stage().isReady());
    EXPECT_EQ(session.readiness()->setupProblem(), notConnected);
}

QJsonObject owner(const char* id, const char* first, const char* last)
{
    return { { "id", id }, { "firstName", first }, { "lastName", last },
        { "email", QString(first).toLower() + "@dealer.com.au" } };
}

TEST(Readiness, TheTeamIsTheCrmsOwnersAndARefusalKeepsTheLastList)
{
    test::ControllerFixture fixture;
    fixture.keychain->put("hubspot-token", "pat-1");
    SessionViewModel& session = fixture.make();
    fixture.hubspot.script("GET", FakeHubSpot::owners,
        Answer::json(
            QJsonObject { { "results", QJsonArray { owner("12", "Zoe", "Ng"), owner("11", "Ann", "Lee") } } }));
    test::await(session.loadTeam());
    ASSERT_EQ(session.readiness()->salesPeople().size(), 2u);
    EXPECT_EQ(session.readiness()->salesPeople().front().name, "Ann Lee");
    EXPECT_EQ(session.readiness()->salesPeopleProblem(), std::nullopt);

    fixture.hubspot.script(
        "GET", FakeHubSpot::owners, FakeHubSpot::error(403, "This app hasn't been granted all required scopes."));
    test::await(session.loadTeam());
    EXPECT_EQ(session.readiness()->salesPeople().size(), 2u);
    EXPECT_EQ(
        session.readiness()->salesPeopleProblem(), QString("Add the owners scope in HubSpot to pick from the team."));

    fixture.hubspot.script("GET", FakeHubSpot::owners, Answer::json(R"({"results": []})"));
    test::await(session.loadTeam());
    EXPECT_TRUE(session.readiness()->salesPeople().empty());
    EXPECT_EQ(session.readiness()->salesPeopleProblem(), QString("No sales people found."));
}

} // namespace
} // namespace kestrove
