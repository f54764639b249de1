// One visit, one set of words: the record page's cards, the sheet of visits waiting and the
// customer strip name a visit among every visit the rep can hear of, not among those each shows.

#include "confirm_card.h"
#include "controller_fixture.h"
#include "customer_strip.h"
#include "unplaced_sheet.h"
#include "records.h"
#include "visit_words.h"

#include "audio/customer_bench.h"
#include "pipeline/session_queue.h"
#include "support/data_root.h"
#include "test_support.h"

#include <QSet>

#include <gtest/gtest.h>

namespace kestrove {
namespace {

// Visits of this run (a card on the page) and of an earlier one (on the sheet only: a failed
// visit, and one whose card went with the run), begun in the same minute, and one of another
// minute: the page and the sheet say the same words for each, and no two visits alike.
TEST(VisitWords, APageCardAndItsSheetRowAreOneVisitAndNoTwoAreAlike)
{
    test::ControllerFixture fixture;
    SessionViewModel& session = fixture.make();
    const QDateTime minute = fixture.now.addSecs(-600);
    const QString at = ConfirmCard::time(minute);
    const QString before = ConfirmCard::time(minute.addSecs(-180));
    const struct Row {
        const char* name;
        int second; // after the minute began
        QueuedSession::State state;
        bool carded; // shown as a card on this run's record page
        QString words;
    } rows[] = {
        { "earlier run, failed", 5, QueuedSession::State::failed, false, "the 1st visit at " + at },
        { "earlier run, waiting for a deal", 10, QueuedSession::State::needsConfirmation, false,
            "the 2nd visit at " + at },
        { "this run", 20, QueuedSession::State::needsConfirmation, true, "the 3rd visit at " + at },
        { "this run, later", 40, QueuedSession::State::needsConfirmation, true, "the 4th visit at " + at },
        { "this run, another minute", -180, QueuedSession::State::needsConfirmation, true, "the visit at " + before },
    };
    QList<QUuid> ids;
    std::vector<PendingConfirmation> cards;
    for (const Row& row : rows) {
        QueuedSession visit;
        visit.id = QUuid::createUuid();
        visit.recordingURL = QUrl::fromLocalFile(DataRoot::file(QStringLiteral("Recordings/visit.m4a")));
        visit.recordedAt = minute.addSecs(row.second);
        visit.state = row.state;
        ASSERT_TRUE(session.queueStore().add(visit));
        ids << visit.id;
        if (row.carded) {
            PendingConfirmation card;
            card.id = visit.id;
            card.recordedAt = visit.recordedAt;
            cards.push_back(card);
        }
    }
    session.filing()->setConfirmations(cards);
    session.loadUnplaced();
    UnplacedSheetModel sheet;
    sheet.setSession(&session);
    const QVariantList visits = sheet.visits();
    const QVariantList names = sheet.names();
    ASSERT_EQ(visits.size(), std::size(rows));
    ASSERT_EQ(names.size(), visits.size());

    QSet<QString> heard;
    for (size_t at = 0; at < std::size(rows); ++at) {
        const Row& row = rows[at];
        SCOPED_TRACE(row.name);
        QString onSheet;
        for (qsizetype shown = 0; shown < visits.size(); ++shown) {
            if (visits[shown].value<QueuedSessionRecord>().id == ids[qsizetype(at)])
                onSheet = names[shown].toMap().value(QStringLiteral("visit")).toString();
        }
        EXPECT_EQ(onSheet, row.words);
        heard << onSheet;
        if (!row.carded)
            continue;
        ConfirmCardModel card;
        card.setSession(&session);
        for (const PendingConfirmation& pending : cards) {
            if (pending.id == ids[qsizetype(at)])
                card.setConfirmation(QVariant::fromValue(pending));
        }
        EXPECT_EQ(card.visit(), row.words);
    }
    EXPECT_EQ(heard.size(), qsizetype(std::size(rows)));

    // The earliest thrown away from the sheet: the visits after it move up one place, on the page
    // as on the sheet.
    ConfirmCardModel card;
    card.setSession(&session);
    card.setConfirmation(QVariant::fromValue(cards.front()));
    ASSERT_EQ(card.visit(), rows[2].words);
    std::optional<QueuedSession> earliest;
    for (const QueuedSession& visit : session.queueStore().all()) {
        if (visit.id == ids[0])
            earliest = visit;
    }
    ASSERT_TRUE(earliest);
    test::await(session.discardUnplaced(*earliest));
    const QString moved = "the 2nd visit at " + at;
    EXPECT_TRUE(test::ControllerFixture::waitUntil([&] { return card.visit() == moved; })) << card.visit().toStdString();
    QString onSheet;
    const QVariantList left = sheet.visits();
    for (qsizetype shown = 0; shown < left.size(); ++shown) {
        if (left[shown].value<QueuedSessionRecord>().id == cards.front().id)
            onSheet = sheet.names()[shown].toMap().value(QStringLiteral("visit")).toString();
    }
    EXPECT_EQ(onSheet, moved);
}

// Two walk-ups at the desk are told apart by their visits, counted with the visit waiting from the
// same minute; a customer whose title no other chip has keeps it alone.
TEST(VisitWords, ChipsOfTheSameTitleAreToldApartByTheirVisits)
{
    test::ControllerFixture fixture;
    SessionViewModel& session = fixture.make();
    CustomerBench& bench = *session.desk()->bench();
    bench.start(QStringLiteral("abc123"), false);
    const ActiveCustomer first = bench.start(std::nullopt, true);
    const ActiveCustomer second = bench.start(std::nullopt, true);
    CustomerStripModel strip;
    strip.setSession(&session);
    ASSERT_EQ(strip.rowCount(), 3);
    const auto heard = [&](int row) { return strip.data(strip.index(row), CustomerStripModel::HeardRole).toString(); };

    EXPECT_EQ(heard(0), QStringLiteral("ABC123"));
    EXPECT_EQ(heard(1), "Walk-up, " + VisitWords::of(session, first.id, first.startedAt));
    EXPECT_EQ(heard(2), "Walk-up, " + VisitWords::of(session, second.id, second.startedAt));
    EXPECT_NE(heard(1), heard(2));
    EXPECT_EQ(strip.currentName(), heard(2) + QStringLiteral(", recording"));

    // The first walk-up goes: the other is the only one left with that title.
    bench.finish(first.id);
    ASSERT_EQ(strip.rowCount(), 2);
    EXPECT_EQ(heard(1), QStringLiteral("Walk-up"));
    EXPECT_EQ(strip.currentName(), QStringLiteral("Walk-up, recording"));
}

} // namespace
} // namespace kestrove
