#include "controller_fixture.h"
#include "controller_test_crm.h"

#include "deal/hubspot_error.h"
#include "fake_hubspot.h"
#include "pipeline/processed_session.h"
#include "pipeline/session_processor.h"
#include "pipeline/session_queue.h"
#include "pipeline/session_worker.h"
#include "support/data_root.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <stdexcept>

namespace kestrove {
namespace {

using fakes::Answer;
using fakes::FakeHubSpot;

HubSpotDeal deal(const QString& id, const QString& name)
{
    return HubSpotDeal(id, name, std::nullopt, std::nullopt, false, std::nullopt, std::nullopt, std::nullopt);
}

QueuedSession visit(const QDateTime& recordedAt, QueuedSession::State state = QueuedSession::State::needsConfirmation)
{
    QueuedSession session;
    session.id = QUuid::createUuid();
    const QString recording = DataRoot::file(QStringLiteral("Recordings/visit.wav"));
    if (!QFile::exists(recording)) {
        EXPECT_TRUE(test::writeTone(recording));
    }
    session.recordingURL = QUrl::fromLocalFile(recording);
    session.recordedAt = recordedAt;
    session.state = state;
    session.detail = QStringLiteral("Which deal was this?");
    return session;
}

FiledSession filedOn(const HubSpotDeal& deal)
{
    return FiledSession { deal, QStringLiteral("note-1"), QStringLiteral("file-1"), QStringLiteral("file-2"),
        SessionSummary { .narrative = QStringLiteral("Drove the Hilux.") } };
}

ProcessedSession processed(const QString& narrative)
{
    ProcessedSession result;
    result.summary.narrative = narrative;
    return result;
}

// The queue as the worker keeps it, by visit id.
std::optional<QueuedSession> queued(SessionViewModel& session, const QUuid& id)
{
    for (const QueuedSession& entry : session.queueStore().all())
        if (entry.id == id)
            return entry;
    return std::nullopt;
}

std::vector<QUuid> ids(const std::vector<QueuedSession>& visits)
{
    std::vector<QUuid> result;
    for (const QueuedSession& entry : visits)
        result.push_back(entry.id);
    return result;
}

// Deal searches all answer with these deals.
void searchesFind(test::ControllerFixture& fixture, const QList<QJsonObject>& deals)
{
    fixture.hubspot.script("POST", FakeHubSpot::dealSearch, FakeHubSpot::searchAnswer(deals));
}

QJsonObject dealRecord(const QString& id, const QString& name)
{
    return FakeHubSpot::record(id, QJsonObject { { "dealname", name } });
}

TEST(FilingResults, FiledVisitsKeepTheLastThreeNewestFirstAndCountEveryOne)
{
    test::ControllerFixture fixture;
    SessionViewModel& session = fixture.make();
    ASSERT_TRUE(fixture.untilWorked());
    std::vector<QueuedSession> visits;
    const std::vector<HubSpotDeal> deals { deal("1", "AAA111 - Ann Lee"), deal("2", "BBB222 - Bo Chen"),
        deal("3", "CCC333 - Cy Park"), deal("4", "DDD444 - Di Ross") };
    for (const HubSpotDeal& filed : deals) {
        visits.push_back(visit(fixture.now, QueuedSession::State::filed));
        Q_EMIT session.worker().filed(visits.back(), filedOn(filed));
    }
    test::ControllerFixture::settle();

    const std::vector<RecentlyFiled>& recent = session.filing()->recentlyFiled();
    ASSERT_EQ(recent.size(), 3u);
    EXPECT_EQ(recent[0].id, visits[3].id);
    EXPECT_EQ(recent[0].deal.id(), "4");
    EXPECT_EQ(recent[1].id, visits[2].id);
    EXPECT_EQ(recent[2].id, visits[1].id);
    EXPECT_EQ(recent[0].summary.narrative, QString("Drove the Hilux."));
    EXPECT_EQ(session.filing()->filedToday(), 4);
    EXPECT_EQ(session.filing()->lastFiledName(), QString("Di Ross"));

    // A deal named without a customer part is named by its reference.
    Q_EMIT session.worker().filed(visit(fixture.now, QueuedSession::State::filed), filedOn(deal("5", "eee555")));
    test::ControllerFixture::settle();
    EXPECT_EQ(session.filing()->lastFiledName(), QString("EEE555"));
    EXPECT_EQ(session.filing()->filedToday(), 5);

    // The desk removes a card it was shown.
    session.removeRecentlyFiled(visits[3].id);
    ASSERT_EQ(session.filing()->recentlyFiled().size(), 2u);
    EXPECT_EQ(session.filing()->recentlyFiled()[1].id, visits[2].id);
}

// The CRM stored a visit's note but its answer was lost, and that run could not look for it: the
// next start finds the note on the deal by its mark, and the visit is shown and counted as filed,
// once.
TEST(FilingResults, ANoteFoundOnTheDealAtTheNextStartIsShownFiledOnce)
{
    test::ControllerFixture fixture;
    fixture.keychain->put("hubspot-token", "pat-1");
    fixture.hubspot.putDeal("101", { { "dealname", "ABC123 - Jo Smith" }, { "hs_is_closed", "false" } });
    // The visit as the run that sent its note left it.
    QueuedSession left = visit(QDateTime::currentDateTime(), QueuedSession::State::waiting);
    left.detail = QStringLiteral("HubSpot returned 500: Not this time");
    left.attempts = 0;
    left.dealID = QStringLiteral("101");
    left.outcome = QueuedSession::Outcome::sold;
    QueuedSession::Filing& filing = left.filing;
    filing.settledDealID = QStringLiteral("101");
    filing.audioFileID = QStringLiteral("file-1");
    filing.transcriptFileID = QStringLiteral("file-2");
    filing.audioStarted = filing.transcriptStarted = filing.noteStarted = true;
    ASSERT_TRUE(SessionQueue(DataRoot::path()).add(left));
    const QString noteID = test::await(HubSpotClient(QStringLiteral("pat-1"), fixture.addresses.hubspotApi)
            .createNote(QStringLiteral("<p>Jo</p><!-- ") + SessionProcessor::noteMark(left.id) + QStringLiteral(" -->"),
                QStringLiteral("101"), { QStringLiteral("file-1"), QStringLiteral("file-2") }));

    SessionViewModel& session = fixture.make();
    ASSERT_TRUE(test::ControllerFixture::waitUntil(
        [&] { return queued(session, left.id)->state == QueuedSession::State::filed; }));
    ASSERT_TRUE(test::ControllerFixture::waitUntil([&] { return !session.worker().isDraining(); }));
    test::ControllerFixture::settle();

    EXPECT_EQ(queued(session, left.id)->filing.noteID, noteID);
    ASSERT_EQ(session.filing()->recentlyFiled().size(), 1u);
    const RecentlyFiled& card = session.filing()->recentlyFiled().front();
    EXPECT_EQ(card.id, left.id);
    EXPECT_EQ(card.deal.id(), "101");
    EXPECT_EQ(card.deal.customerName(), QStringLiteral("Jo Smith"));
    EXPECT_EQ(card.summary.outcome, QueuedSession::Outcome(QueuedSession::Outcome::sold).label());
    EXPECT_EQ(session.filing()->filedToday(), 1);
    EXPECT_EQ(session.filing()->lastFiledName(), QStringLiteral("Jo Smith"));
    EXPECT_EQ(fixture.hubspot.count("POST", FakeHubSpot::notes), 1);
    // Its card handed on, no later start shows it again.
    EXPECT_FALSE(queued(session, left.id)->filedUnshown);

    // Another drain finds nothing more to file, and counts nothing again.
    session.worker().wake();
    ASSERT_TRUE(test::ControllerFixture::waitUntil([&] { return !session.worker().isDraining(); }));
    test::ControllerFixture::settle();
    EXPECT_EQ(session.filing()->filedToday(), 1);
    EXPECT_EQ(session.filing()->recentlyFiled().size(), 1u);
}

// A visit whose note cannot be looked for waits, and the rep is told why as the worker stored it.
TEST(FilingResults, AVisitWaitingForItsNoteToBeLookedForSaysWhy)
{
    test::ControllerFixture fixture;
    fixture.keychain->put("hubspot-token", "pat-1");
    fixture.hubspot.putDeal("101", { { "dealname", "ABC123 - Jo Smith" }, { "hs_is_closed", "false" } });
    fixture.hubspot.script("GET", FakeHubSpot::notesOfDeal, FakeHubSpot::error(500, "Not this time"));
    QueuedSession left = visit(QDateTime::currentDateTime(), QueuedSession::State::waiting);
    left.detail.reset();
    left.dealID = QStringLiteral("101");
    left.filing.settledDealID = QStringLiteral("101");
    left.filing.noteStarted = true;
    ASSERT_TRUE(SessionQueue(DataRoot::path()).add(left));

    SessionViewModel& session = fixture.make();
    ASSERT_TRUE(test::ControllerFixture::waitUntil(
        [&] { return fixture.hubspot.count("GET", FakeHubSpot::notesOfDeal) > 0 && !session.worker().isDraining(); }));
    test::ControllerFixture::settle();

    EXPECT_EQ(queued(session, left.id)->state, QueuedSession::State::waiting);
    EXPECT_EQ(session.filing()->queue().waiting, 1);
    EXPECT_EQ(session.filing()->queue().waitingReasons, QStringList { "HubSpot returned 500: Not this time" });
}

TEST(FilingResults, AVisitNeedingADealGetsOneCardAndPickingADealFilesItThere)
{
    test::ControllerFixture fixture;
    test::HeldWorker held(fixture);
    SessionViewModel& session = fixture.make();
    test::ControllerFixture::settle();
    const QueuedSession waiting = visit(fixture.now.addSecs(-600));
    ASSERT_TRUE(session.queueStore().add(waiting));

    const std::vector<HubSpotDeal> candidates { deal("101", "ABC123 - Jo Smith"), deal("102", "ABC128 - Al Wu") };
    Q_EMIT session.worker().needsDeal(waiting, processed("first"), candidates, QStringLiteral("Which one?"));
    // Reported again (the rep tried again while the card was up): the first report stands.
    Q_EMIT session.worker().needsDeal(waiting, processed("second"), {}, QStringLiteral("Nothing matched."));
    test::ControllerFixture::settle();

    ASSERT_EQ(session.filing()->confirmations().size(), 1u);
    const PendingConfirmation card = session.filing()->confirmations().front();
    EXPECT_EQ(card.id, waiting.id);
    EXPECT_EQ(card.recordedAt, waiting.recordedAt);
    EXPECT_EQ(card.candidates, candidates);
    EXPECT_EQ(card.reason, "Which one?");
    EXPECT_EQ(card.summary.narrative, QString("first"));

    session.confirm(candidates[1], card);
    // The card goes at once; the visit waits on the picked deal and the worker is at it.
    EXPECT_TRUE(session.filing()->confirmations().empty());
    EXPECT_EQ(queued(session, waiting.id)->dealID, QString("102"));
    EXPECT_TRUE(test::ControllerFixture::waitUntil([&] { return session.worker().isDraining(); }));
    // Filed only when the worker says so.
    EXPECT_TRUE(session.filing()->recentlyFiled().empty());
}

TEST(FilingResults, AFiledReportClearsTheVisitsCard)
{
    test::ControllerFixture fixture;
    SessionViewModel& session = fixture.make();
    ASSERT_TRUE(fixture.untilWorked());
    const QueuedSession waiting = visit(fixture.now);
    Q_EMIT session.worker().needsDeal(waiting, processed("x"), {}, QStringLiteral("Nothing matched."));
    test::ControllerFixture::settle();
    ASSERT_EQ(session.filing()->confirmations().size(), 1u);

    Q_EMIT session.worker().filed(waiting, filedOn(deal("7", "GGG777 - Gus Kay")));
    test::ControllerFixture::settle();
    EXPECT_TRUE(session.filing()->confirmations().empty());
    EXPECT_EQ(session.filing()->recentlyFiled().size(), 1u);
}

TEST(FilingResults, ProgressReportsBecomeTheQueueCounts)
{
    test::ControllerFixture fixture;
    SessionViewModel& session = fixture.make();
    ASSERT_TRUE(fixture.untilWorked());
    const QueueStatus status { 2, true, 1, 3 };
    Q_EMIT session.worker().progress(status);
    test::ControllerFixture::settle();
    EXPECT_EQ(session.filing()->queue(), status);
}

TEST(FilingResults, ReportsArrivingAfterTheControllerWentAreDropped)
{
    test::ControllerFixture fixture;
    SessionViewModel& session = fixture.make();
    test::ControllerFixture::settle();
    const QueuedSession waiting = visit(fixture.now);
    Q_EMIT session.worker().filed(waiting, filedOn(deal("7", "GGG777 - Gus Kay")));
    Q_EMIT session.worker().needsDeal(waiting, processed("x"), {}, QStringLiteral("Nothing matched."));
    Q_EMIT session.worker().progress(QueueStatus { 1, false, 0, 0 });
    fixture.session.reset();
    // Nothing scheduled for the controller runs now that it is gone (the sanitizer build would
    // catch a touch of freed memory).
    test::ControllerFixture::settle();
    SUCCEED();
}

TEST(FilingResults, TheUnplacedListIsNewestRecordingFirst)
{
    test::ControllerFixture fixture;
    SessionViewModel& session = fixture.make();
    test::ControllerFixture::settle();
    const QueuedSession older = visit(fixture.now.addSecs(-7200));
    const QueuedSession failed = visit(fixture.now.addSecs(-60), QueuedSession::State::failed);
    const QueuedSession sameTime = visit(fixture.now.addSecs(-7200));
    const QueuedSession filed = visit(fixture.now, QueuedSession::State::filed);
    for (const QueuedSession& entry : { older, failed, sameTime, filed })
        ASSERT_TRUE(session.queueStore().add(entry));

    test::await(session.loadUnplaced());
    // Equal times keep the queue's order.
    EXPECT_EQ(ids(session.filing()->unplaced()), std::vector<QUuid>({ failed.id, older.id, sameTime.id }));
}

TEST(FilingResults, DiscardingAnUnplacedVisitRemovesItAndItsCard)
{
    test::ControllerFixture fixture;
    SessionViewModel& session = fixture.make();
    test::ControllerFixture::settle();
    const QueuedSession unplaced = visit(fixture.now);
    ASSERT_TRUE(session.queueStore().add(unplaced));
    Q_EMIT session.worker().needsDeal(unplaced, processed("x"), {}, QStringLiteral("Nothing matched."));
    test::ControllerFixture::settle();
    test::await(session.loadUnplaced());
    ASSERT_EQ(session.filing()->unplaced().size(), 1u);

    test::await(session.discardUnplaced(unplaced));
    EXPECT_TRUE(session.filing()->confirmations().empty());
    EXPECT_TRUE(session.filing()->unplaced().empty());
    EXPECT_FALSE(queued(session, unplaced.id));
}

// A reference typed for a visit, on the unplaced sheet or on its confirm card.
struct TypedCase {
    const char* name;
    std::optional<QList<QJsonObject>> found; // what the deal searches find; none: the CRM fails
    bool connected;
    const char* typed;
    std::optional<QString> dealID; // the deal the visit is placed on
    std::optional<QString> problem;
};

const TypedCase typedCases[] = {
    { "resolved", QList<QJsonObject> { dealRecord("101", "ABC123 - Jo Smith") }, true, " abc123\n",
        QStringLiteral("101"), std::nullopt },
    { "ambiguous", QList<QJsonObject> { dealRecord("101", "ABC123 - Jo Smith"), dealRecord("102", "ABC123 - Al Wu") },
        true, "abc123", std::nullopt, QStringLiteral("No deal in HubSpot matches ABC123") },
    { "unknown", QList<QJsonObject> {}, true, "xy", std::nullopt, QStringLiteral("No deal in HubSpot matches XY") },
    { "failing", std::nullopt, true, "abc123", std::nullopt, QStringLiteral("HubSpot returned 400: Invalid search.") },
    { "not connected", QList<QJsonObject> { dealRecord("101", "ABC123 - Jo Smith") }, false, "abc123", std::nullopt,
        QStringLiteral("Not connected to HubSpot") },
};

void script(test::ControllerFixture& fixture, const TypedCase& c)
{
    if (c.connected)
        fixture.keychain->put("hubspot-token", "pat-1");
    if (c.found)
        searchesFind(fixture, *c.found);
    else
        fixture.hubspot.script("POST", FakeHubSpot::dealSearch, FakeHubSpot::error(400, "Invalid search."));
}

TEST(FilingResults, PlacingAnUnplacedVisit)
{
    for (const TypedCase& c : typedCases) {
        test::ControllerFixture fixture;
        test::HeldWorker held(fixture);
        script(fixture, c);
        SessionViewModel& session = fixture.make();
        test::ControllerFixture::settle();
        const QueuedSession unplaced = visit(fixture.now);
        ASSERT_TRUE(session.queueStore().add(unplaced));
        Q_EMIT session.worker().needsDeal(unplaced, processed("x"), {}, QStringLiteral("Nothing matched."));
        test::ControllerFixture::settle();
        test::await(session.loadUnplaced());

        bool wasPlacing = false;
        QObject::connect(session.filing(), &FilingState::placingChanged,
            [&] { wasPlacing = wasPlacing || session.filing()->placing() == unplaced.id; });
        test::await(session.place(QString::fromUtf8(c.typed), unplaced));

        EXPECT_EQ(session.filing()->placing(), std::nullopt) << c.name;
        EXPECT_EQ(wasPlacing, c.connected) << c.name;
        EXPECT_EQ(session.filing()->unplacedProblem(), c.problem) << c.name;
        EXPECT_EQ(queued(session, unplaced.id)->dealID, c.dealID) << c.name;
        // Placed, it leaves the sheet and its card; otherwise both stay.
        EXPECT_EQ(session.filing()->unplaced().empty(), c.dealID.has_value()) << c.name;
        EXPECT_EQ(session.filing()->confirmations().empty(), c.dealID.has_value()) << c.name;
    }
}

TEST(FilingResults, ASuccessfulPlacingClearsAnEarlierProblem)
{
    test::ControllerFixture fixture;
    test::HeldWorker held(fixture);
    fixture.keychain->put("hubspot-token", "pat-1");
    SessionViewModel& session = fixture.make();
    test::ControllerFixture::settle();
    const QueuedSession unplaced = visit(fixture.now);
    ASSERT_TRUE(session.queueStore().add(unplaced));
    test::await(session.place("zz9999", unplaced));
    EXPECT_EQ(session.filing()->unplacedProblem(), QString("No deal in HubSpot matches ZZ9999"));

    searchesFind(fixture, { dealRecord("101", "ABC123 - Jo Smith") });
    test::await(session.place("ABC123", unplaced));
    EXPECT_EQ(session.filing()->unplacedProblem(), std::nullopt);
    EXPECT_EQ(queued(session, unplaced.id)->dealID, QString("101"));
}

TEST(FilingResults, FilingAReferenceTypedOnAConfirmCard)
{
    for (const TypedCase& c : typedCases) {
        test::ControllerFixture fixture;
        test::HeldWorker held(fixture);
        script(fixture, c);
        SessionViewModel& session = fixture.make();
        test::ControllerFixture::settle();
        const QueuedSession waiting = visit(fixture.now);
        ASSERT_TRUE(session.queueStore().add(waiting));
        Q_EMIT session.worker().needsDeal(waiting, processed("x"), {}, QStringLiteral("Nothing matched."));
        test::ControllerFixture::settle();
        const PendingConfirmation card = session.filing()->confirmations().front();

        test::await(session.fileTyped(QString::fromUtf8(c.typed), card));

        EXPECT_EQ(queued(session, waiting.id)->dealID, c.dealID) << c.name;
        if (c.dealID) {
            EXPECT_TRUE(session.filing()->confirmations().empty()) << c.name;
            continue;
        }
        ASSERT_EQ(session.filing()->confirmations().size(), 1u) << c.name;
        EXPECT_EQ(session.filing()->confirmations().front().problem, c.problem) << c.name;
    }
}

TEST(FilingResults, ABlankReferenceDoesNothingAtAll)
{
    test::ControllerFixture fixture;
    fixture.keychain->put("hubspot-token", "pat-1");
    SessionViewModel& session = fixture.make();
    test::ControllerFixture::settle();
    const QueuedSession waiting = visit(fixture.now);
    ASSERT_TRUE(session.queueStore().add(waiting));
    Q_EMIT session.worker().needsDeal(waiting, processed("x"), {}, QStringLiteral("Nothing matched."));
    test::ControllerFixture::settle();
    fixture.hubspot.clearRequests();

    test::await(session.fileTyped(" \n\t", session.filing()->confirmations().front()));
    test::await(session.place("  ", waiting));
    EXPECT_EQ(session.filing()->confirmations().front().problem, std::nullopt);
    EXPECT_EQ(session.filing()->unplacedProblem(), std::nullopt);
    EXPECT_EQ(fixture.hubspot.count("POST", FakeHubSpot::dealSearch), 0);
}

// Whatever failed, the rep reads it once: the CRM's own errors already name it.
TEST(FilingResults, ACRMFailureIsSaidOnce)
{
    EXPECT_EQ(SessionViewModel::unreachable(HubSpotError::transport("Connection refused")),
        "Could not reach HubSpot: Connection refused");
    EXPECT_EQ(SessionViewModel::unreachable(HubSpotError::api(503, "Service Unavailable")),
        "HubSpot returned 503: Service Unavailable");
    EXPECT_EQ(SessionViewModel::unreachable(std::runtime_error("the answer was cut short")),
        "Couldn't reach HubSpot: the answer was cut short");
}

// A visit needing its deal, with the listed deal CD4401 (201) on its card, and references typed
// for it that the CRM, slow to answer, finds: AB1234 (101) and EF5678 (301). The worker files for
// real.
class TypedLookUpRace : public ::testing::Test {
protected:
    void SetUp() override
    {
        fixture.keychain->put("hubspot-token", "pat-1");
        for (const HubSpotDeal& deal : inCRM())
            fixture.hubspot.putDeal(deal.id(), { { "dealname", deal.name }, { "hs_is_closed", "false" } });
        for (const HubSpotDeal& deal : { typed, later })
            searches.hold(reference(deal));
        fixture.hubspot.handle("POST", FakeHubSpot::dealSearch, searches.handler());
        fixture.hearAVisit();
        session = &fixture.make();
        test::ControllerFixture::settle();
        ASSERT_TRUE(session->queueStore().add(waiting));
        Q_EMIT session->worker().needsDeal(waiting, processed("x"), { listed }, QStringLiteral("Which one?"));
        test::ControllerFixture::settle();
        ASSERT_EQ(session->filing()->confirmations().size(), 1u);
    }
    void TearDown() override
    {
        searches.letAllGo();
        listedRead.open();
    }

    // The deals the CRM holds.
    virtual std::vector<HubSpotDeal> inCRM() const { return { listed, typed, later }; }
    static QString reference(const HubSpotDeal& deal) { return deal.name.left(6); }

    // "File it" with the reference, then again while the CRM has not answered.
    void pressFileItTwice()
    {
        const PendingConfirmation card = session->filing()->confirmations().front();
        lookUps.push_back(session->fileTyped("ab1234", card));
        ASSERT_TRUE(test::ControllerFixture::waitUntil([&] { return searches.arrived() == 1; }));
        // The card shows the look-up, and waits for it.
        EXPECT_TRUE(session->filing()->confirmations().front().lookingUp);
        lookUps.push_back(session->fileTyped("ab1234", card));
        test::ControllerFixture::settle();
    }
    void answer()
    {
        searches.letGo(reference(typed));
        for (QCoro::Task<>& lookUp : lookUps)
            test::await(std::move(lookUp));
    }
    // The CRM answers the search for `deal`, and the look-up that asked has done with the answer.
    void answer(const HubSpotDeal& deal, QCoro::Task<>& lookUp)
    {
        searches.letGo(reference(deal));
        test::await(std::move(lookUp));
    }

    // Once the worker is done: filed once, on `deal`, and nothing written to `untouched`.
    void expectFiledOnceOn(const HubSpotDeal& deal, const HubSpotDeal& untouched, int searched = 1)
    {
        ASSERT_TRUE(test::ControllerFixture::waitUntil([&] { return session->filing()->filedToday() >= 1; }));
        ASSERT_TRUE(test::ControllerFixture::waitUntil([&] { return !session->worker().isDraining(); }));
        test::ControllerFixture::settle();
        EXPECT_EQ(session->filing()->filedToday(), 1);
        EXPECT_EQ(fixture.hubspot.count("POST", FakeHubSpot::dealSearch), searched);
        const std::optional<QueuedSession> filed = queued(*session, waiting.id);
        ASSERT_TRUE(filed);
        EXPECT_EQ(filed->state, QueuedSession::State::filed) << filed->detail.value_or("-").toStdString();
        EXPECT_EQ(filed->dealID, deal.id());
        int notes = 0;
        for (const FakeHubSpot::Stored& stored : fixture.hubspot.stored()) {
            if (stored.kind == QLatin1String("note")) {
                ++notes;
                EXPECT_EQ(stored.deals, QStringList { deal.id() });
            }
        }
        EXPECT_EQ(notes, 1);
        expectUntouched(untouched);
        EXPECT_TRUE(session->filing()->confirmations().empty());
    }
    void expectUntouched(const HubSpotDeal& deal)
    {
        for (const fakes::RecordedRequest& request : fixture.hubspot.requests())
            EXPECT_FALSE(request.path.contains(QStringLiteral("/") + deal.id())) << request.method.constData() << ' '
                                                                   << request.path.toStdString();
    }

    const HubSpotDeal listed = deal("201", "CD4401 - Sam Ng");
    const HubSpotDeal typed = deal("101", "AB1234 - Mia Chen");
    const HubSpotDeal later = deal("301", "EF5678 - Lu Park");
    // Deal searches find the typed deal whose reference they ask for. (Declared before the fakes,
    // which may still be answering while they go.)
    test::HeldSearches searches { [typed = typed, later = later](const fakes::RecordedRequest& request) {
        QList<QJsonObject> found;
        for (const HubSpotDeal& deal : { typed, later })
            if (request.body.contains(reference(deal).toUtf8()))
                found << dealRecord(deal.id(), deal.name);
        return FakeHubSpot::searchAnswer(found);
    } };
    test::AnswerGate listedRead; // holds the worker's reads of the listed deal while closed
    test::ControllerFixture fixture;
    std::vector<QCoro::Task<>> lookUps;
    SessionViewModel* session = nullptr;
    // Recorded just now: the worker forgets filed visits a week old.
    const QueuedSession waiting = visit(QDateTime::currentDateTime());
};

TEST_F(TypedLookUpRace, ADealPickedWhileTheTypedReferenceIsLookedUpIsTheOneFiledOn)
{
    pressFileItTwice();
    session->confirm(listed, session->filing()->confirmations().front());
    answer();
    expectFiledOnceOn(listed, typed);
}

TEST_F(TypedLookUpRace, FileItPressedTwiceLooksUpOnceAndFilesOnce)
{
    pressFileItTwice();
    answer();
    expectFiledOnceOn(typed, listed);
}

// The listed deal was deleted from the CRM after the worker offered it.
class ListedDealGone : public TypedLookUpRace, public ::testing::WithParamInterface<bool> {
protected:
    std::vector<HubSpotDeal> inCRM() const override { return { typed, later }; }

    // Picks the listed deal on the visit's card; with `held`, the worker's filing on it waits at
    // its first read of the deal until listedRead opens.
    void pickListed(bool held)
    {
        if (held) {
            fixture.hubspot.setGate([this](const fakes::RecordedRequest& request) -> std::optional<fakes::Answer> {
                if (request.method == "GET" && request.path.endsWith(QStringLiteral("/deals/") + listed.id()))
                    listedRead.wait();
                return std::nullopt;
            });
        }
        session->confirm(listed, session->filing()->confirmations().front());
        if (held) {
            ASSERT_TRUE(test::ControllerFixture::waitUntil([&] {
                return fixture.hubspot.count("GET", QStringLiteral("crm/v3/objects/deals/") + listed.id()) > 0;
            }));
        }
    }
    // The filing on the listed deal fails, and the visit is back on a card of its own.
    void listedFails()
    {
        listedRead.open();
        ASSERT_TRUE(test::ControllerFixture::waitUntil([&] { return session->filing()->confirmations().size() == 1; }));
        ASSERT_TRUE(test::ControllerFixture::waitUntil([&] { return !session->worker().isDraining(); }));
        EXPECT_FALSE(session->filing()->confirmations().front().lookingUp);
    }
};

class LateCardLookUp : public ListedDealGone { };

// AB1234 typed on the card, the listed deal picked and found gone, and EF5678 typed on the card
// that brings the visit back: the visit is filed on EF5678, whichever the CRM answers first.
TEST_P(LateCardLookUp, OnlyTheNewCardsLookUpFilesTheVisit)
{
    const bool olderAnswersFirst = GetParam();
    lookUps.push_back(session->fileTyped("ab1234", session->filing()->confirmations().front()));
    ASSERT_TRUE(test::ControllerFixture::waitUntil([&] { return searches.arrived() == 1; }));
    pickListed(false);
    listedFails();
    lookUps.push_back(session->fileTyped("ef5678", session->filing()->confirmations().front()));
    ASSERT_TRUE(test::ControllerFixture::waitUntil([&] { return searches.arrived() == 2; }));
    if (olderAnswersFirst) {
        answer(typed, lookUps[0]);
        // The new card still waits for its own look-up.
        ASSERT_EQ(session->filing()->confirmations().size(), 1u);
        EXPECT_TRUE(session->filing()->confirmations().front().lookingUp);
        answer(later, lookUps[1]);
    } else {
        answer(later, lookUps[1]);
        answer(typed, lookUps[0]);
    }
    expectFiledOnceOn(later, typed, 2);
}

INSTANTIATE_TEST_SUITE_P(Orders, LateCardLookUp, ::testing::Bool(),
    [](const auto& info) { return std::string(info.param ? "older_answers_first" : "newer_answers_first"); });

class LateRowLookUp : public ListedDealGone { };

// AB1234 typed on the unplaced sheet's row, then the listed deal picked on the card: its filing
// fails and the visit waits for a person again. AB1234's answer, before that failure or after it,
// places nothing.
TEST_P(LateRowLookUp, APickOnTheCardOutranksIt)
{
    const bool answersBeforeTheFailure = GetParam();
    test::await(session->loadUnplaced());
    lookUps.push_back(session->place("ab1234", waiting));
    ASSERT_TRUE(test::ControllerFixture::waitUntil([&] { return searches.arrived() == 1; }));
    pickListed(answersBeforeTheFailure);
    if (answersBeforeTheFailure) {
        answer(typed, lookUps[0]);
        listedFails();
    } else {
        listedFails();
        answer(typed, lookUps[0]);
    }
    test::ControllerFixture::settle();
    ASSERT_TRUE(test::ControllerFixture::waitUntil([&] { return !session->worker().isDraining(); }));
    const std::optional<QueuedSession> entry = queued(*session, waiting.id);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->state, QueuedSession::State::needsConfirmation);
    EXPECT_NE(entry->dealID, typed.id());
    expectUntouched(typed);
    EXPECT_EQ(session->filing()->confirmations().size(), 1u);
    EXPECT_EQ(session->filing()->placing(), std::nullopt);
    EXPECT_EQ(session->filing()->unplacedProblem(), std::nullopt);
    EXPECT_EQ(session->filing()->filedToday(), 0);
}

INSTANTIATE_TEST_SUITE_P(Orders, LateRowLookUp, ::testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "answer_before_the_failure" : "answer_after_the_failure");
});

class TwoRowLookUps : public TypedLookUpRace, public ::testing::WithParamInterface<bool> { };

// AB1234, then EF5678, typed on the same row before the CRM answers either: the row's latest look-up
// places the visit, whichever answers first, and the row shows a look-up until that one answers.
TEST_P(TwoRowLookUps, TheLatestPlacesTheVisit)
{
    const bool olderAnswersFirst = GetParam();
    test::await(session->loadUnplaced());
    lookUps.push_back(session->place("ab1234", waiting));
    lookUps.push_back(session->place("ef5678", waiting));
    ASSERT_TRUE(test::ControllerFixture::waitUntil([&] { return searches.arrived() == 2; }));
    if (olderAnswersFirst) {
        answer(typed, lookUps[0]);
        EXPECT_EQ(session->filing()->placing(), waiting.id);
        EXPECT_EQ(queued(*session, waiting.id)->state, QueuedSession::State::needsConfirmation);
        answer(later, lookUps[1]);
    } else {
        answer(later, lookUps[1]);
        answer(typed, lookUps[0]);
    }
    EXPECT_EQ(session->filing()->placing(), std::nullopt);
    expectFiledOnceOn(later, typed, 2);
    EXPECT_EQ(session->filing()->unplacedProblem(), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Orders, TwoRowLookUps, ::testing::Bool(),
    [](const auto& info) { return std::string(info.param ? "older_answers_first" : "newer_answers_first"); });

TEST(FilingResults, ResetPutsTheDeskBackToIdle)
{
    test::ControllerFixture fixture;
    SessionViewModel& session = fixture.make();
    session.desk()->setState(AppState::failed("Could not start recording: busy"));
    session.desk()->setCheckIn(QStringLiteral("Checked in ABC123"));
    session.desk()->checkedInDeal = deal("101", "ABC123 - Jo Smith");
    session.reset();
    EXPECT_TRUE(session.desk()->state().isIdle());
    EXPECT_EQ(session.desk()->checkIn(), std::nullopt);
    EXPECT_EQ(session.desk()->checkedInDeal, std::nullopt);
}

} // namespace
} // namespace kestrove
