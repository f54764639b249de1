/*
 * Checks the words a row of the sheet shows and the model that feeds the rows. The length and
 * typed reference helpers are called directly, with plain values or a file on disk. The model
 * tests put visits in the queue store of a controller fixture, give the model that session and
 * load the unplaced visits before reading its rows. From there a row is followed through a retry,
 * or its control names are compared with the visit's time and place in the list.
 */
#include "unplaced_sheet.h"

#include "confirm_card.h"
#include "controller_fixture.h"
#include "records.h"
#include "test_support.h"

#include "pipeline/session_queue.h"
#include "pipeline/session_worker.h"
#include "support/error.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace kestrove {
namespace {

TEST(UnplacedSheet, LengthFromSize)
{
    // The cases hold to 8,000 bytes a second with the fraction dropped: 479,999 bytes is just
    // under 60 seconds and reads 59s, and 1,496,000 is 187 seconds, so 3m 7s. Minutes are not
    // carried into hours, so 7,200 seconds stays 120m 0s. No size at all is told apart from a size
    // of zero.
    const struct {
        std::optional<qint64> bytes;
        const char* text;
    } cases[] = {
        { 0, "0s" },
        { 7'999, "0s" },
        { 8'000, "1s" },
        { 341'600, "42s" }, // 42.7 s
        { 479'999, "59s" },
        { 480'000, "1m 0s" },
        { 1'000'000, "2m 5s" },
        { 1'496'000, "3m 7s" },
        { 57'600'000, "120m 0s" },
        { std::nullopt, "recording" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(UnplacedSheet::lengthText(c.bytes), c.text) << (c.bytes ? *c.bytes : -1);
}

TEST(UnplacedSheet, LengthOfTheFileOnDisk)
{
    const QString path = QDir(test::dataRoot()).filePath("visit.m4a");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The bytes are no real audio, so the length can come only from the size: 1,000,000 / 8,000 is
    // 125 seconds.
    file.write(QByteArray(1'000'000, 'a'));
    // Closing flushes what QFile has buffered, so the size on disk is whole before it is read.
    file.close();
    EXPECT_EQ(UnplacedSheet::lengthOf(QUrl::fromLocalFile(path)), "2m 5s");
    // Whatever gives no file size falls back to the same word: a missing path, a folder, an empty
    // URL and one that is not local.
    EXPECT_EQ(UnplacedSheet::lengthOf(QUrl::fromLocalFile(path + ".missing")), "recording");
    EXPECT_EQ(UnplacedSheet::lengthOf(QUrl::fromLocalFile(test::dataRoot())), "recording"); // a folder
    EXPECT_EQ(UnplacedSheet::lengthOf(QUrl()), "recording");
    EXPECT_EQ(UnplacedSheet::lengthOf(QUrl("https://example.com/visit.m4a")), "recording");
}

TEST(UnplacedSheet, TypedReferenceIsUpperCasedAndNeverTrimmed)
{
    EXPECT_EQ(UnplacedSheet::typed(" ab12c "), " AB12C ");
    // Upper-casing can lengthen the text: the ß becomes SS, so six letters turn into seven.
    EXPECT_EQ(UnplacedSheet::typed("straße"), "STRASSE");
}

// Open, the sheet follows the queue: a visit tried again goes while it is worked on, and comes
// back when it fails again.
TEST(UnplacedSheetModel, FollowsTheQueueWhileOpen)
{
    test::ControllerFixture fixture;
    fixture.keychain->put("hubspot-token", "pat-1");
    // This text differs from the detail the visit is stored with below, so finding it on the row
    // later proves a fresh failure and not the old record.
    fixture.processorSpeech.transcriber->fail(Error(QStringLiteral("The speech model would not load.")));
    SessionViewModel& session = fixture.make();
    test::ControllerFixture::settle();

    QueuedSession visit;
    visit.id = QUuid::createUuid();
    const QString recording = QDir(test::dataRoot()).filePath(QStringLiteral("visit.wav"));
    ASSERT_TRUE(test::writeTone(recording));
    visit.recordingURL = QUrl::fromLocalFile(recording);
    visit.recordedAt = fixture.now;
    visit.state = QueuedSession::State::failed;
    visit.detail = QStringLiteral("Couldn't write this one up.");
    // The visit starts with its attempts used up, and a retry by hand must still get it worked on.
    visit.attempts = SessionWorker::maximumAttempts;
    ASSERT_TRUE(session.queueStore().add(visit));

    session.filing()->setShowingUnplaced(true);
    UnplacedSheetModel model;
    model.setSession(&session);
    session.loadUnplaced();
    ASSERT_EQ(model.visits().size(), 1);

    model.tryAgain(model.visits().at(0));
    // Read with no wait in between, so the row has to be gone by the time tryAgain returns. Its
    // return depends on the worker and is waited for.
    EXPECT_TRUE(model.visits().isEmpty());
    ASSERT_TRUE(test::ControllerFixture::waitUntil([&] { return model.visits().size() == 1; }));
    const std::optional<QueuedSession> again = recordOf<QueuedSessionRecord>(model.visits().at(0));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->id, visit.id);
    EXPECT_EQ(again->state, QueuedSession::State::failed);
    EXPECT_EQ(again->detail, QStringLiteral("The speech model would not load."));
    EXPECT_EQ(session.filing()->queue().failed, 1);
}

// Each row's controls are heard with its visit, named among the rows the sheet shows (newest
// first): two begun in the same minute by the order they began, as the record page names them, one
// of yesterday with its day.
TEST(UnplacedSheetModel, NamesEachRowsControlsWithItsVisit)
{
    test::ControllerFixture fixture;
    SessionViewModel& session = fixture.make();
    // Rows come newest first but are numbered oldest first, so began[1] is row 0 and the 2nd
    // visit, and began[0] is row 1 and the 1st. The first two share a minute only while
    // fixture.now is less than 40 seconds past its own.
    const QDateTime began[] = { fixture.now.addSecs(-300), fixture.now.addSecs(-280), fixture.now.addDays(-1) };
    for (const QDateTime& recordedAt : began) {
        QueuedSession visit;
        visit.id = QUuid::createUuid();
        visit.recordingURL = QUrl::fromLocalFile(QDir(test::dataRoot()).filePath(QStringLiteral("visit.m4a")));
        visit.recordedAt = recordedAt;
        // The oldest visit is a failed one, so the names are checked for both states.
        visit.state = recordedAt == began[2] ? QueuedSession::State::failed : QueuedSession::State::needsConfirmation;
        ASSERT_TRUE(session.queueStore().add(visit));
    }
    UnplacedSheetModel model;
    model.setSession(&session);
    session.loadUnplaced();
    ASSERT_EQ(model.visits().size(), 3);
    const QString at = ConfirmCard::time(began[0]);
    const QString yesterday = "the visit yesterday at " + ConfirmCard::time(began[2]);
    const struct {
        const char* control;
        QString names[3];
    } controls[] = {
        { "reference", { "Deal reference for the 2nd visit at " + at, "Deal reference for the 1st visit at " + at,
                           "Deal reference for " + yesterday } },
        { "file", { "File the 2nd visit at " + at, "File the 1st visit at " + at, "File " + yesterday } },
        { "tryAgain", { "Try again for the 2nd visit at " + at, "Try again for the 1st visit at " + at,
                          "Try again for " + yesterday } },
        { "discard", { "Discard the 2nd visit at " + at, "Discard the 1st visit at " + at, "Discard " + yesterday } },
    };
    const QVariantList names = model.names();
    ASSERT_EQ(names.size(), 3);
    // Each row carries a name for all four controls, whatever state its visit is in.
    for (const auto& control : controls) {
        for (int row = 0; row < 3; ++row)
            EXPECT_EQ(names[row].toMap().value(QString::fromLatin1(control.control)).toString(), control.names[row]);
    }
}

} // namespace
} // namespace kestrove
