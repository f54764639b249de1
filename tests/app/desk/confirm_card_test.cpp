#include "confirm_card.h"

#include "test_support.h"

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

// The field names its visit by the time on the card: the local one, whatever zone the date was
// stored in.
TEST(ConfirmCard, TheReferenceFieldIsNamedByTheTimeOnTheCard)
{
    const QLocale australia(QLocale::English, QLocale::Australia);
    const QDateTime stored(QDate(2026, 11, 3), QTime(22, 0), QTimeZone::utc());
    EXPECT_EQ(ConfirmCard::referenceFieldName(stored, australia),
        "Type the deal reference for the visit at " + australia.toString(QTime(8, 0), QLocale::ShortFormat));
    EXPECT_NE(ConfirmCard::referenceFieldName(local(2026, 11, 4, 15, 7), australia),
        ConfirmCard::referenceFieldName(local(2026, 11, 4, 15, 8), australia));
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
