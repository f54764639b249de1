/*
 * Drives the desk's session object as a rep would and checks what comes out: the customers on the
 * bench, the queued visits, the queue as saved on disk and the sheet that asks for commitments. A
 * typical test adds a customer, feeds audio with speak, finishes the visit, waits with queuedCount
 * and then reads queued(), because queueing may still be under way when the finishing call
 * returns. The build (promise, worksheet, bundle and loaded car) is one object shared by whoever
 * is at the desk, so many checks are about which visit takes it. Finishing a visit clears the live
 * customer and build, so tests copy what they need from them first.
 */
#include "desk_fixture.h"

#include "quote.h"

#include "deal/vas_bundle.h"
#include "notes/session_summary.h"
#include "pipeline/session_processor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>

namespace kestrove {
namespace {

using test::ControllerFixture;
using test::DeskTest;

QString fileOf(const QUrl& url)
{
    return url.toLocalFile();
}

// An absent list comes back as an empty vector, so comparing it with an expected list fails as an
// ordinary mismatch instead of dereferencing an empty optional.
std::vector<QString> filesOf(const std::optional<std::vector<QUrl>>& urls)
{
    std::vector<QString> files;
    for (const QUrl& url : urls.value_or(std::vector<QUrl> {}))
        files.push_back(url.toLocalFile());
    return files;
}

// Gives plain paths the same type as the URL overload's result, so that a customer's recordings
// and a visit's source recordings can be compared directly, order included.
std::vector<QString> filesOf(const QStringList& paths)
{
    return std::vector<QString>(paths.begin(), paths.end());
}

// Frames decoded from an AAC file: those written, give or take the encoder's padding per stint.
void expectFrames(const QString& path, qint64 written, int stints = 1)
{
    // The tolerance grows with the number of stints, as each one is encoded separately and brings
    // its own padding. A file joined from three stints may be off by 3 * 2048 = 6144 frames either
    // way.
    const qint64 frames = test::decodedFrames(path);
    EXPECT_GE(frames, written - 2048 * stints) << path.toStdString();
    EXPECT_LE(frames, written + 2048 * stints) << path.toStdString();
}

// Follows a single visit from typed reference to open sheet. The same button starts the customer
// and, pressed again, ends the visit. With only one stint nothing is joined, so the queued
// recording is the stint's own file and sourceRecordings stays unset.
TEST_F(DeskTest, ACustomerWithOneStintIsQueuedWithThatFileAndTheBuildGoesToItsSheet)
{
    BuildState& build = *session->build();
    session->desk()->setManualEntry(QStringLiteral("  abc123 \n"));
    session->toggleRecording();
    ASSERT_EQ(bench().customers().size(), 1);
    // A copy, because the customer has left the bench by the time the queued visit is compared
    // with it.
    const ActiveCustomer started = bench().customers().front();
    EXPECT_EQ(started.reference, "abc123");
    EXPECT_EQ(session->desk()->manualEntry(), "");
    EXPECT_TRUE(session->desk()->state().isRecording());
    speak(10);
    // Read while the stint is still being recorded, to be compared with the queued file after the
    // recorder has stopped.
    const QString stint = session->recorder().currentURL();

    build.setSalesPromise(QStringLiteral("  Full tank \n"));
    build.setWorksheetAmount(0, 5000);
    build.setWorksheetAmount(2, 80);
    build.setChosenBundle(VASBundle(QStringLiteral("Protect"), {}, 1990, 2500, 700, false));
    // Taken before the visit ends, since ending it puts the worksheet back to its starting lines.
    // The sheet must show these lines, not the reset ones.
    const std::vector<QuoteLine> worksheet = build.worksheet();
    session->toggleRecording();
    EXPECT_TRUE(session->desk()->state().isIdle());
    EXPECT_TRUE(bench().customers().isEmpty());
    // The build went with the visit: the desk is clear for the next customer.
    EXPECT_EQ(build.salesPromise(), "");
    EXPECT_EQ(build.worksheet(), BuildState::startingWorksheet());
    EXPECT_EQ(build.chosenBundle(), std::nullopt);

    ASSERT_TRUE(queuedCount(1));
    const QueuedSession visit = queued().front();
    // A visit gets an id of its own. Code that needs to find the visit later has to use this one,
    // not the customer's.
    EXPECT_NE(visit.id, started.id);
    EXPECT_EQ(fileOf(visit.recordingURL), stint);
    EXPECT_EQ(visit.sourceRecordings, std::nullopt);
    EXPECT_EQ(visit.recordedAt, started.startedAt);
    EXPECT_EQ(visit.typedReference, "abc123");
    EXPECT_EQ(visit.dealID, std::nullopt);
    EXPECT_EQ(visit.salesAssociate, "Sam Reps");
    EXPECT_EQ(visit.ownerID, "77");
    EXPECT_EQ(visit.detail, std::nullopt);
    EXPECT_EQ(visit.salesPromise, "Full tank");
    // Only lines with something agreed are queued, with the chosen bundle as the last one. Of the
    // three figures given to the bundle, the first, 1990, is the amount that counts.
    const std::vector<QueuedSession::WorksheetLine> agreed { { "Trade-in", 5000, true }, { "Full tank", 80, false },
        { "Protect", 1990, false } };
    EXPECT_EQ(visit.worksheet, agreed);
    EXPECT_EQ(visit.builtVehicle, std::nullopt);
    EXPECT_EQ(visit.outcome, std::nullopt);
    expectFrames(stint, 10 * bufferFrames);

    const std::optional<Commitments> sheet = build.confirming();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->id, visit.id);
    // The sheet keeps the promise exactly as typed, spaces and newline included, while the queued
    // visit above holds the trimmed "Full tank".
    EXPECT_EQ(sheet->promise, "  Full tank \n");
    EXPECT_EQ(sheet->lines, worksheet);
    // The bundle is kept apart from the worksheet lines here, although the queued visit lists them
    // together.
    EXPECT_EQ(sheet->fromTheBuild, std::vector<QuoteLine>({ QuoteLine("Protect", 1990, false) }));
    EXPECT_EQ(sheet->outcome, std::nullopt);
}

// Empty values must be queued as absent, not as empty strings or lists. That covers the rep's name
// and owner id, the reference, a promise made only of white space, and a worksheet nobody touched.
TEST_F(DeskTest, AVisitWithNothingAgreedQueuesNoPromiseNoWorksheetAndNoRep)
{
    session->settings()->setRepName(QString());
    session->settings()->setOwnerID(QString());
    ASSERT_TRUE(session->addCustomer(QString(), true));
    EXPECT_EQ(bench().customers().front().reference, std::nullopt);
    EXPECT_TRUE(bench().customers().front().isWalkUp);
    speak(3);
    session->build()->setSalesPromise(QStringLiteral(" \n "));
    session->toggleRecording();
    ASSERT_TRUE(queuedCount(1));
    const QueuedSession visit = queued().front();
    EXPECT_EQ(visit.typedReference, std::nullopt);
    EXPECT_EQ(visit.salesAssociate, std::nullopt);
    EXPECT_EQ(visit.ownerID, std::nullopt);
    EXPECT_EQ(visit.salesPromise, std::nullopt);
    EXPECT_EQ(visit.worksheet, std::nullopt);
}

// A stint ends at a pause or when another customer is taken on, and a new one starts on resuming
// or switching back. The first customer therefore has stints of 5, 6 and 7 buffers, and the
// walk-up's 3 buffers in between must not end up in the joined file.
TEST_F(DeskTest, ThreeStintsAreJoinedIntoAVisitFileNamedForTheCustomer)
{
    ASSERT_TRUE(session->addCustomer(QString(), false));
    const QUuid first = bench().currentID();
    speak(5);
    session->togglePause();
    EXPECT_TRUE(session->desk()->isPaused());
    session->togglePause();
    EXPECT_FALSE(session->desk()->isPaused());
    speak(6);
    ASSERT_TRUE(session->addCustomer(QString(), true));
    EXPECT_TRUE(session->desk()->isJuggling());
    speak(3);
    session->switchTo(first);
    EXPECT_TRUE(session->desk()->isJuggling());
    speak(7);
    // The stint in progress is not yet among the customer's recordings, so it is added by hand to
    // the two that have ended.
    const QStringList stints = customer(first)->recordings << session->recorder().currentURL();
    ASSERT_EQ(stints.size(), 3);

    session->finish(first);
    EXPECT_FALSE(session->desk()->isJuggling());
    EXPECT_TRUE(session->desk()->state().isRecording()); // the walk-up is still at the desk
    // Finishing the customer in hand does not resume the parked one, even though the desk still
    // shows as recording.
    EXPECT_FALSE(bench().isRecording());

    ASSERT_TRUE(queuedCount(1));
    const QueuedSession visit = queued().front();
    // The joined file is named after the customer's id, in upper case and without braces, not
    // after the visit's new id.
    const QString joined = QDir(fixture.session->support())
                               .filePath("Recordings/visit-" + first.toString(QUuid::WithoutBraces).toUpper() + ".m4a");
    EXPECT_EQ(fileOf(visit.recordingURL), joined);
    EXPECT_NE(visit.id, first);
    EXPECT_EQ(filesOf(visit.sourceRecordings), filesOf(stints));
    EXPECT_EQ(visit.detail, std::nullopt);
    // 5 + 6 + 7 = 18 buffers, with the padding allowance of three stints. The separate stints stay
    // on disk after the join.
    expectFrames(joined, 18 * bufferFrames, 3);
    for (const QString& stint : stints)
        EXPECT_TRUE(QFileInfo::exists(stint)) << stint.toStdString();
}

// When the stints cannot be joined the visit is still queued, with the first stint as its
// recording. The shortfall is told twice, in the visit's detail and as the desk's failed state.
TEST_F(DeskTest, AJoinThatFailsTwiceQueuesTheFirstStintAloneAndKeepsTheOthers)
{
    ASSERT_TRUE(session->addCustomer(QString(), false));
    const QUuid id = bench().currentID();
    speak(4);
    session->togglePause();
    session->togglePause();
    speak(4);
    const QStringList stints = customer(id)->recordings << session->recorder().currentURL();
    // A folder where the joined file would go: no join can write there.
    const QString joined = QDir(fixture.session->support())
                               .filePath("Recordings/visit-" + id.toString(QUuid::WithoutBraces).toUpper() + ".m4a");
    ASSERT_TRUE(QDir().mkpath(joined));

    session->finish(id);
    ASSERT_TRUE(queuedCount(1));
    const QueuedSession visit = queued().front();
    EXPECT_EQ(fileOf(visit.recordingURL), stints[0]);
    // The source list names only the stint that the recording really covers. The second stint is
    // left out of the visit but stays on disk, as the loop below checks.
    EXPECT_EQ(filesOf(visit.sourceRecordings), std::vector<QString> { stints[0] });
    EXPECT_EQ(visit.detail, SessionViewModel::partlyJoined);
    EXPECT_EQ(session->desk()->state(), AppState::failed(SessionViewModel::partlyJoined));
    for (const QString& stint : stints)
        expectFrames(stint, 4 * bufferFrames);
    // A failed join does not cost the rep the sheet: it opens as for any other visit.
    EXPECT_TRUE(session->build()->confirming());
}

// One row of the failure table: what the rep does while the microphone cannot start, and the exact
// text the desk must then show. The name becomes part of the test's name, so it has to be unique
// and made of letters, digits or underscores. The test also looks for "start" by name, so renaming
// that row changes the expected customer count.
struct DeskFailure {
    const char* name;
    std::function<void(DeskTest&, SessionViewModel&, const QUuid& parked)> act;
    QString message;
};

class DeskFailures : public DeskTest, public ::testing::WithParamInterface<DeskFailure> { };

// Sets up one parked customer and one in hand but paused, then runs the row's action. Pausing
// comes before the failure is armed, so the setup itself starts the microphone normally and the
// next togglePause is an attempt to resume.
TEST_P(DeskFailures, SayWhyOnTheDesk)
{
    ASSERT_TRUE(session->addCustomer(QStringLiteral("AB12CD"), false));
    const QUuid parked = bench().currentID();
    speak(2);
    ASSERT_TRUE(session->addCustomer(QString(), false));
    speak(2);
    session->togglePause();
    session->desk()->setManualEntry(QStringLiteral("ZZ99ZZ"));
    fixture.input->startFailure = QStringLiteral("the device is busy");

    GetParam().act(*this, *session, parked);
    EXPECT_EQ(session->desk()->state(), AppState::failed(GetParam().message));
    // What the rep had typed survives the failure, whereas a successful start from the button
    // clears it.
    EXPECT_EQ(session->desk()->manualEntry(), "ZZ99ZZ");
    // A failed start still leaves the new customer on the bench, making three, although
    // addCustomer returns false. Failing to resume or switch leaves the two who were there.
    // Wrapping the literal in std::string makes this compare text and not pointers.
    EXPECT_EQ(bench().customers().size(), GetParam().name == std::string("start") ? 3 : 2);
}

// All three actions meet the same microphone error, but only the failed resume puts its own words
// in front of it.
INSTANTIATE_TEST_SUITE_P(Operations, DeskFailures,
    ::testing::Values(
        DeskFailure { "pause",
            [](DeskTest&, SessionViewModel& session, const QUuid&) { session.togglePause(); },
            "Couldn't pause: Could not start recording: the device is busy" },
        DeskFailure { "switch",
            [](DeskTest&, SessionViewModel& session, const QUuid& parked) { session.switchTo(parked); },
            "Could not start recording: the device is busy" },
        DeskFailure { "start",
            [](DeskTest&, SessionViewModel& session, const QUuid&) {
                EXPECT_FALSE(session.addCustomer(QStringLiteral("ZZ99ZZ"), false));
            },
            "Could not start recording: the device is busy" }),
    [](const auto& info) { return std::string(info.param.name); });

// The customer who arrived second is finished first, so queue order and arrival order differ:
// queued()[0] is the second customer's visit. The promise is typed while that customer is in hand
// and must show on that sheet only.
TEST_F(DeskTest, TwoVisitsFinishedInTurnOpenTheirSheetsInTurnEachConfirmedToItsOwnVisitOnce)
{
    BuildState& build = *session->build();
    ASSERT_TRUE(session->addCustomer(QString(), false));
    const QUuid first = bench().currentID();
    speak(3);
    ASSERT_TRUE(session->addCustomer(QString(), false));
    const QUuid second = bench().currentID();
    speak(3);
    build.setSalesPromise(QStringLiteral("Tint before pickup"));
    session->finish(second);
    // Waiting here before finishing the other customer fixes the order in the queue, on which the
    // indexes below depend.
    ASSERT_TRUE(queuedCount(1));
    session->finish(first);
    ASSERT_TRUE(queuedCount(2));
    const QUuid secondVisit = queued()[0].id;
    const QUuid firstVisit = queued()[1].id;

    // The older sheet shows; the newer one waits for it. Neither visit is filed before its sheet is confirmed.
    EXPECT_EQ(session->queueStore().awaitingCommitments(), (QSet<QUuid> { secondVisit, firstVisit }));
    ASSERT_TRUE(build.confirming());
    EXPECT_EQ(build.confirming()->id, secondVisit);
    EXPECT_EQ(build.confirming()->promise, "Tint before pickup");
    EXPECT_EQ(build.sheetsWaiting(), 1);

    build.setConfirmingOutcome(QStringLiteral("sold"));
    build.setConfirmingLineAmount(1, 250);
    // Confirming names the visit, not just whatever sheet is showing. That is what lets a repeated
    // call for the same visit be ignored once the next sheet has come up.
    session->confirmCommitments(secondVisit);
    EXPECT_EQ(session->queueStore().awaitingCommitments(), QSet<QUuid> { firstVisit });
    ASSERT_TRUE(build.confirming());
    EXPECT_EQ(build.confirming()->id, firstVisit);
    EXPECT_EQ(build.confirming()->promise, "");

    // The first sheet's Confirm, then its dismissal: the second call finds another sheet showing.
    session->confirmCommitments(secondVisit);
    ASSERT_TRUE(build.confirming());
    EXPECT_EQ(build.confirming()->id, firstVisit);

    // The promise is trimmed on confirming as it is on queueing, so " Rego sorted " is stored as
    // "Rego sorted".
    build.setConfirmingPromise(QStringLiteral(" Rego sorted "));
    build.setConfirmingOutcome(QStringLiteral("deciding"));
    session->confirmCommitments(firstVisit);
    EXPECT_EQ(build.confirming(), std::nullopt);
    EXPECT_TRUE(session->queueStore().awaitingCommitments().isEmpty());

    const QueuedSession committedSecond = queued()[0];
    EXPECT_EQ(committedSecond.id, secondVisit);
    EXPECT_EQ(committedSecond.salesPromise, "Tint before pickup");
    EXPECT_EQ(committedSecond.worksheet,
        std::optional(std::vector<QueuedSession::WorksheetLine> { { "Discount", 250, true } }));
    EXPECT_EQ(committedSecond.outcome, QueuedSession::Outcome::sold);
    const QueuedSession committedFirst = queued()[1];
    EXPECT_EQ(committedFirst.salesPromise, "Rego sorted");
    EXPECT_EQ(committedFirst.worksheet, std::nullopt);
    EXPECT_EQ(committedFirst.outcome, QueuedSession::Outcome::deciding);
    // Both confirmations have been saved as well as applied in memory.
    EXPECT_EQ(session->queueStore().onDisk(), queued());
}

// A visit whose save fails stays in the queue in memory and its sheet still opens. Confirming that
// sheet saves the queue again, which is how the visit reaches the disk once writing works.
TEST_F(DeskTest, AQueueThatCannotBeSavedFailsTheDeskAndKeepsTheVisitForTheNextSave)
{
    ASSERT_TRUE(session->addCustomer(QString(), false));
    speak(3);
    // A folder in the queue file's place: no write can replace it.
    const QString file = session->queueStore().filePath();
    // Any existing file has to go first, because a folder cannot be made at a path a file already
    // holds.
    QFile::remove(file);
    ASSERT_TRUE(QDir().mkpath(file));

    session->toggleRecording();
    ASSERT_TRUE(queuedCount(1));
    ASSERT_TRUE(session->desk()->state().isFailed());
    EXPECT_TRUE(session->desk()->state().message().contains(file)) << session->desk()->state().message().toStdString();
    EXPECT_TRUE(session->queueStore().onDisk().empty());
    ASSERT_TRUE(session->build()->confirming());

    // Clears the obstacle, so that the save made by the confirmation below can succeed.
    ASSERT_TRUE(QDir(file).removeRecursively());
    session->build()->setConfirmingOutcome(QStringLiteral("noDeal"));
    session->confirmCommitments(session->build()->confirming()->id);
    // The single visit on disk carries the outcome just chosen, so the later save wrote the kept
    // visit in its confirmed form.
    ASSERT_EQ(session->queueStore().onDisk().size(), 1u);
    EXPECT_EQ(session->queueStore().onDisk().front().outcome, QueuedSession::Outcome::noDeal);
}

// Closing the desk queues the parked customer as well as the one in hand, and opens no sheets. The
// build must go with the customer it was typed for, not with whoever happens to be first or in
// hand at the end.
TEST_F(DeskTest, FinishAllQueuesEveryCustomerAtTheDeskWithoutSheetsAndTheBuildOnlyWithItsOwn)
{
    ASSERT_TRUE(session->addCustomer(QString(), true));
    const QUuid walkUpID = bench().currentID();
    speak(3);
    ASSERT_TRUE(session->addCustomer(QStringLiteral("AB12CD"), false));
    const QUuid first = bench().currentID();
    // Typed for this customer, who is neither the first at the desk nor the one in hand at the end.
    session->build()->setSalesPromise(QStringLiteral("Dashcam fitted"));
    session->build()->setWorksheetAmount(2, 80);
    speak(3);
    session->togglePause();
    session->togglePause();
    speak(3);
    session->switchTo(walkUpID);
    speak(3);
    // Switching to the walk-up ended this customer's last stint, so the list is complete and needs
    // nothing added.
    const std::vector<QString> firstStints = filesOf(customer(first)->recordings);

    ASSERT_TRUE(finishAllToTheEnd());

    EXPECT_TRUE(bench().customers().isEmpty());
    EXPECT_TRUE(session->desk()->state().isIdle());
    EXPECT_EQ(session->build()->confirming(), std::nullopt);
    ASSERT_EQ(session->queueStore().onDisk().size(), 2u);
    const std::vector<QueuedSession> visits = session->queueStore().onDisk();
    for (const QueuedSession& visit : visits)
        EXPECT_EQ(visit.state, QueuedSession::State::waiting); // filed at the next start
    // Looked up by reference so that the test does not depend on the order in which the customers
    // are queued.
    const auto firstVisit = std::find_if(visits.begin(), visits.end(),
        [](const QueuedSession& visit) { return visit.typedReference == QStringLiteral("AB12CD"); });
    ASSERT_NE(firstVisit, visits.end());
    EXPECT_EQ(filesOf(firstVisit->sourceRecordings), firstStints);
    EXPECT_TRUE(QFileInfo::exists(fileOf(firstVisit->recordingURL)));
    EXPECT_EQ(firstVisit->salesPromise, "Dashcam fitted");
    const std::vector<QueuedSession::WorksheetLine> agreed { { "Full tank", 80, false } };
    EXPECT_EQ(firstVisit->worksheet, agreed);
    // Exactly two visits were asserted above, so whichever one is not the first customer's is the
    // walk-up's.
    const auto walkUp = firstVisit == visits.begin() ? visits.begin() + 1 : visits.begin();
    EXPECT_EQ(walkUp->salesPromise, std::nullopt);
    EXPECT_EQ(walkUp->worksheet, std::nullopt);
}

// Once closing has begun, neither the record button nor addCustomer may start anyone. The one
// visit on disk at the end also shows that pressing the button meanwhile did not queue the
// customer twice.
TEST_F(DeskTest, OnceTheDeskIsClosingNoCustomerStarts)
{
    ASSERT_TRUE(session->addCustomer(QString(), false));
    speak(3);
    bool done = false;
    // The task starts running as soon as it is called, so the desk is already closing when the
    // lines below run. The lambda takes its objects as parameters and captures nothing, because a
    // capture would live in the temporary lambda, which is gone before the coroutine finishes.
    [](SessionViewModel& session, bool& done) -> QCoro::Task<> {
        co_await session.finishAll();
        done = true;
    }(*session, done);
    // The record button and "Walk up" while the visits are being queued, and after.
    session->toggleRecording();
    EXPECT_FALSE(session->addCustomer(QString(), true));
    ASSERT_TRUE(ControllerFixture::waitUntil([&] { return done; }));
    EXPECT_FALSE(session->addCustomer(QStringLiteral("AB12CD"), false));
    EXPECT_TRUE(bench().customers().isEmpty());
    EXPECT_FALSE(session->recorder().isRecording());
    EXPECT_TRUE(session->desk()->state().isIdle());
    EXPECT_EQ(session->queueStore().onDisk().size(), 1u);
}

// Losing the microphone acts like a pause with a message: the customer stays at the desk and the
// 12 buffers already recorded are kept as a finished stint.
TEST_F(DeskTest, AMicrophoneThatStopsEndsTheStintWithWhatItHoldsAndSaysSo)
{
    ASSERT_TRUE(session->addCustomer(QString(), false));
    speak(12);
    session->recorder().tick();
    const QString stint = session->recorder().currentURL();
    // Moves the clock on by exactly the timeout with no audio in between, so the next tick finds
    // that the input has stopped without the test really waiting.
    fixture.now = fixture.now.addMSecs(SessionRecorder::kInputTimeoutMilliseconds);
    session->recorder().tick();

    EXPECT_EQ(session->desk()->state(), AppState::failed(SessionViewModel::microphoneStopped));
    EXPECT_TRUE(session->desk()->isPaused());
    EXPECT_FALSE(session->recorder().isRecording());
    ASSERT_EQ(bench().customers().size(), 1);
    EXPECT_EQ(filesOf(bench().customers().front().recordings), std::vector<QString> { stint });
    expectFrames(stint, 12 * bufferFrames);

    // The rep ends the visit as after any pause.
    session->toggleRecording();
    ASSERT_TRUE(queuedCount(1));
    EXPECT_EQ(fileOf(queued().front().recordingURL), stint);
}

// Three deals, each with its car.
class BuiltCar : public DeskTest {
protected:
    // Each deal's name begins with the reference the tests type, which is how serving "EF34GH"
    // arrives at deal 202.
    void beforeMake() override
    {
        addDeal("101", "AB12CD - Cy Dow", car("Toyota", "Hilux SR5", "2019"));
        addDeal("202", "EF34GH - Di Ray", car("Mazda", "CX-5", "2021"));
        addDeal("303", "GH56JK - Ed Fox", car("Kia", "Rio", "2018"));
    }

    // The three properties are shown joined as year, make and variant, for example "2018 Kia Rio".
    static QJsonObject car(const char* make, const char* variant, const char* year)
    {
        return { { "vehicle_make", make }, { "vehicle_variant", variant }, { "vehicle_year", year } };
    }

    // The builder's look-up, to its end.
    void load(const QString& reference)
    {
        bool done = false;
        // The reference is passed by value, so the coroutine keeps its own copy while the look-up
        // is pending.
        [](SessionViewModel& session, QString reference, bool& done) -> QCoro::Task<> {
            co_await session.loadBuilderDeal(reference, false);
            done = true;
        }(*session, reference, done);
        // A failed ASSERT here leaves only this helper. The calling test carries on, so its later
        // checks may fail as well.
        ASSERT_TRUE(ControllerFixture::waitUntil([&] { return done; }));
        ASSERT_TRUE(session->build()->builderDeal());
    }

    // A customer recorded for a while on the deal `reference` names.
    void serve(const QString& reference)
    {
        ASSERT_TRUE(session->addCustomer(reference, false));
        // The customer is added before the deal has been found. Waiting for it lets the tests read
        // the current deal straight after this helper returns.
        ASSERT_TRUE(ControllerFixture::waitUntil([&] { return session->desk()->currentDeal().has_value(); }));
        speak(3);
    }
};

// A car loaded while a customer is being served belongs to that visit: it is queued as the built
// vehicle and cleared from the builder. The next customer is then priced on their own deal, 202,
// not on the earlier customer's Kia.
TEST_F(BuiltCar, ACarLoadedForACustomerLeavesWithThatVisit)
{
    serve("AB12CD");
    load("GH56JK");
    session->toggleRecording();
    ASSERT_TRUE(queuedCount(1));
    EXPECT_EQ(queued()[0].builtVehicle, "2018 Kia Rio");
    EXPECT_EQ(session->build()->builderDeal(), std::nullopt);

    serve("EF34GH");
    // The builder prices the next customer's own deal.
    const HubSpotDeal* priced = Quote::deal(session->build()->builderDeal(), session->desk()->currentDeal());
    ASSERT_TRUE(priced);
    EXPECT_EQ(priced->id(), "202");
    // Copied while the customer is still at the desk, for use after the visit has ended.
    const HubSpotDeal own = *session->desk()->currentDeal();
    session->toggleRecording();
    ASSERT_TRUE(queuedCount(2));
    const QueuedSession next = queued()[1];
    EXPECT_EQ(next.builtVehicle, std::nullopt);
    // So the note names that customer's car.
    EXPECT_EQ(SessionProcessor::asFiled(SessionSummary(), own, next.builtVehicle).vehicleOfInterest, "2021 Mazda CX-5");
}

// The opposite of the case above: a car loaded before anyone is at the desk belongs to no
// customer, so the visit records it but the builder keeps it.
TEST_F(BuiltCar, ACarLoadedWithNobodyAtTheDeskStaysForTheNextVisits)
{
    load("GH56JK");
    serve("AB12CD");
    session->toggleRecording();
    ASSERT_TRUE(queuedCount(1));
    EXPECT_EQ(queued()[0].builtVehicle, "2018 Kia Rio");
    ASSERT_TRUE(session->build()->builderDeal());
    EXPECT_EQ(session->build()->builderDeal()->id(), "303");
}

// The car was loaded while the first customer was in hand, and that decides who gets it, even
// though the second customer is in hand when the desk closes.
TEST_F(BuiltCar, AtQuitACarLoadedForACustomerGoesWithThatCustomerAlone)
{
    serve("AB12CD");
    load("GH56JK");
    serve("EF34GH");
    ASSERT_TRUE(finishAllToTheEnd());
    ASSERT_EQ(queued().size(), 2u);
    for (const QueuedSession& visit : queued())
        EXPECT_EQ(visit.builtVehicle, visit.typedReference == "AB12CD" ? std::optional<QString>("2018 Kia Rio")
                                                                          : std::nullopt);
}

} // namespace
} // namespace kestrove
