#include "confirm_card.h"

#include "controller_fixture.h"
#include "test_support.h"

#include <QSignalSpy>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace kestrove {
namespace {

// The test main fixes the zone (Australia/Brisbane) and the locale (English, Australia).
QDateTime local(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

TEST(ConfirmCard, RecordedNamesTodayYesterdayOrTheDate)
{
    const QDateTime now = local(2026, 11, 4, 9, 30);
    const QLocale australia(QLocale::English, QLocale::Australia);
    const QString afternoon = australia.toString(QTime(15, 7), QLocale::ShortFormat);
    const struct {
        QDateTime date;
        QString label;
    } cases[] = {
        { local(2026, 11, 4, 15, 7), "Today at " + afternoon },
        { local(2026, 11, 4, 0, 0), "Today at " + australia.toString(QTime(0, 0), QLocale::ShortFormat) },
        { local(2026, 11, 3, 23, 59), "Yesterday at " + australia.toString(QTime(23, 59), QLocale::ShortFormat) },
        { local(2026, 11, 2, 15, 7), "2 Nov 2026 at " + afternoon },
        { local(2025, 11, 4, 15, 7), "4 Nov 2025 at " + afternoon },
        // The day is the local one, whatever zone the date was stored in: 3 Nov 22:00 UTC is
        // 4 Nov 8:00 in Brisbane.
        { QDateTime(QDate(2026, 11, 3), QTime(22, 0), QTimeZone::utc()),
            "Today at " + australia.toString(QTime(8, 0), QLocale::ShortFormat) },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConfirmCard::recorded(c.date, now), c.label) << c.date.toString(Qt::ISODate).toStdString();
}

TEST(ConfirmCard, RecordedAcrossTheNewYear)
{
    const QDateTime now = local(2027, 1, 1, 8, 0);
    EXPECT_TRUE(ConfirmCard::recorded(local(2026, 12, 31, 17, 0), now).startsWith("Yesterday at "));
    EXPECT_TRUE(ConfirmCard::recorded(local(2026, 12, 30, 17, 0), now).startsWith("30 Dec 2026 at "));
}

// Visits shown at once are named apart: by the minute each began, with the day when it is not
// today, and by the order they began among those begun in the same minute.
TEST(ConfirmCard, VisitsShownTogetherAreNamedApart)
{
    const QLocale australia(QLocale::English, QLocale::Australia);
    const QDateTime now = local(2026, 11, 4, 13, 0);
    const auto at = [&](int hour, int minute) { return australia.toString(QTime(hour, minute), QLocale::ShortFormat); };
    const auto second = [](int hour, int minute, int second) { return QDateTime(QDate(2026, 11, 4), QTime(hour, minute, second)); };
    const struct {
        QList<QDateTime> shown;
        QStringList names;
    } cases[] = {
        { {}, {} },
        { { local(2026, 11, 4, 12, 36) }, { "the visit at " + at(12, 36) } },
        // Newest first, as the unplaced sheet lists them: the one begun first is still the 1st.
        { { second(12, 36, 50), second(12, 36, 10), local(2026, 11, 2, 12, 36) },
            { "the 2nd visit at " + at(12, 36), "the 1st visit at " + at(12, 36),
                "the visit on 2 Nov 2026 at " + at(12, 36) } },
        // Oldest first, as the record page lists them: each visit keeps the name it had above.
        { { local(2026, 11, 2, 12, 36), second(12, 36, 10), second(12, 36, 50) },
            { "the visit on 2 Nov 2026 at " + at(12, 36), "the 1st visit at " + at(12, 36),
                "the 2nd visit at " + at(12, 36) } },
        // The same minute on other days: the day tells them apart.
        { { local(2026, 11, 4, 9, 5), local(2026, 11, 3, 9, 5), local(2025, 11, 4, 9, 5) },
            { "the visit at " + at(9, 5), "the visit yesterday at " + at(9, 5), "the visit on 4 Nov 2025 at " + at(9, 5) } },
        // Counted among those alike only; the same instant twice keeps the order shown.
        { { second(9, 5, 59), local(2026, 11, 4, 9, 6), second(9, 5, 0), local(2026, 11, 3, 9, 5), second(9, 5, 0),
              local(2026, 11, 3, 9, 5) },
            { "the 3rd visit at " + at(9, 5), "the visit at " + at(9, 6), "the 1st visit at " + at(9, 5),
                "the 1st visit yesterday at " + at(9, 5), "the 2nd visit at " + at(9, 5),
                "the 2nd visit yesterday at " + at(9, 5) } },
        // The day is the local one, whatever zone the date was stored in: 3 Nov 22:00 UTC is
        // 4 Nov 8:00 in Brisbane.
        { { QDateTime(QDate(2026, 11, 3), QTime(22, 0), QTimeZone::utc()), local(2026, 11, 3, 8, 0) },
            { "the visit at " + at(8, 0), "the visit yesterday at " + at(8, 0) } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConfirmCard::visitNames(c.shown, now, australia), c.names) << c.names.join(u'|').toStdString();
}

TEST(ConfirmCard, PlacesAreCountedInOrdinals)
{
    const QDateTime now = local(2026, 11, 4, 13, 0);
    const QList<QDateTime> shown(23, local(2026, 11, 4, 12, 36));
    const QStringList names = ConfirmCard::visitNames(shown, now);
    ASSERT_EQ(names.size(), 23);
    const char* places[] = { "1st", "2nd", "3rd", "4th", "10th", "11th", "12th", "13th", "14th", "20th", "21st", "22nd", "23rd" };
    const int at[] = { 1, 2, 3, 4, 10, 11, 12, 13, 14, 20, 21, 22, 23 };
    for (std::size_t i = 0; i < std::size(at); ++i)
        EXPECT_TRUE(names[at[i] - 1].startsWith(QStringLiteral("the %1 visit at ").arg(places[i]))) << names[at[i] - 1].toStdString();
}

// A card's controls are heard with its visit named among every card the page shows: joined by a
// visit begun in the same minute, it is told from it by its place; its own visit gone, it keeps its
// name as it leaves.
TEST(ConfirmCardModel, NamesItsVisitAmongTheCardsShown)
{
    test::ControllerFixture fixture;
    SessionViewModel& session = fixture.make();
    const auto pending = [](const QDateTime& recordedAt) {
        PendingConfirmation card;
        card.id = QUuid::createUuid();
        card.recordedAt = recordedAt;
        return card;
    };
    const PendingConfirmation first = pending(fixture.now.addSecs(-300));
    const PendingConfirmation second = pending(fixture.now.addSecs(-280));
    const PendingConfirmation older = pending(fixture.now.addDays(-2).addSecs(-300));
    session.filing()->setConfirmations({ first });
    ConfirmCardModel card;
    card.setSession(&session);
    card.setConfirmation(QVariant::fromValue(first));
    const QString at = ConfirmCard::time(first.recordedAt);
    EXPECT_EQ(card.visit(), "the visit at " + at);
    EXPECT_EQ(card.fieldName(), "Type the deal reference for the visit at " + at);
    EXPECT_EQ(card.fileName(), "File it for the visit at " + at);

    QSignalSpy changed(&card, &ScreenModel::changed);
    session.filing()->setConfirmations({ second, first, older });
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(card.visit(), "the 1st visit at " + at);
    EXPECT_EQ(card.fieldName(), "Type the deal reference for the 1st visit at " + at);

    session.filing()->setConfirmations({ older });
    EXPECT_EQ(card.visit(), "the 1st visit at " + at);
}

TEST(ConfirmCard, FilesOnlyWhatIsLeftOfSpacesAndTabs)
{
    EXPECT_FALSE(ConfirmCard::canFile(""));
    EXPECT_FALSE(ConfirmCard::canFile("  \t "));
    EXPECT_FALSE(ConfirmCard::canFile("\u00A0"));
    EXPECT_TRUE(ConfirmCard::canFile(" ab123 "));
    // A line break is not what the field trims: it is something to send (the controller trims it).
    EXPECT_TRUE(ConfirmCard::canFile("\n"));
}

} // namespace
} // namespace kestrove
