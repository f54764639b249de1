/*
 * Checks the building blocks of HubSpot searches: single filters, the groups that hold them, the
 * two ways of turning a moment into milliseconds, and the guess of a state from an address. The
 * booking groups combine the others, so their expectations are written with the same filter
 * functions, whose JSON is pinned separately by the first tests. Day-based properties take
 * midnight UTC of the local date, whereas a date-and-time property takes the exact instant. Mixing
 * the two up would shift a Brisbane search by ten hours.
 */
#include "hubspot/board_search.h"
#include "test_support.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace kestrove;
using namespace kestrove::test;

namespace {

// Qt writes object keys in sorted order, so the text is stable and can be compared literally.
QByteArray compact(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Reduces a group to "property OPERATOR" texts, so a test can show which filters are present
// without repeating their values.
QStringList propertiesOf(const QJsonObject& group)
{
    QStringList names;
    for (const auto& value : group["filters"].toArray()) {
        const QJsonObject filter = value.toObject();
        names << filter["propertyName"].toString() + " " + filter["operator"].toString();
    }
    return names;
}

} // namespace

// The key depends on the operator: EQ carries a single "value", NOT_IN a "values" array, and the
// two property checks carry no operand at all.
TEST(BoardSearch, FiltersHaveTheOperandKeyOfTheirOperator)
{
    EXPECT_EQ(BoardSearch::eq("ticket_owner", "77"),
        test::props(R"({"propertyName":"ticket_owner","operator":"EQ","value":"77"})"));
    EXPECT_EQ(BoardSearch::notIn("dealstage", { "1", "2" }),
        test::props(R"({"propertyName":"dealstage","operator":"NOT_IN","values":["1","2"]})"));
    EXPECT_EQ(BoardSearch::hasProperty("x"), test::props(R"({"propertyName":"x","operator":"HAS_PROPERTY"})"));
    EXPECT_EQ(BoardSearch::notHasProperty("x"), test::props(R"({"propertyName":"x","operator":"NOT_HAS_PROPERTY"})"));
    EXPECT_EQ(BoardSearch::descending("d"), test::props(R"({"propertyName":"d","direction":"DESCENDING"})"));
}

// The serialized text is compared, not the parsed value, because the point is how the number is
// written: as plain digits, without quotes, exponent or decimal point. The first value is beyond
// 32 bits and the second lies before 1970.
TEST(BoardSearch, MillisecondValuesGoOutAsJsonIntegers)
{
    const QJsonArray filters { BoardSearch::gte("a", 1714557600000), BoardSearch::lt("b", -86400000) };
    EXPECT_EQ(compact(BoardSearch::group(filters)),
        R"({"filters":[{"operator":"GTE","propertyName":"a","value":1714557600000},)"
        R"({"operator":"LT","propertyName":"b","value":-86400000}]})");
}

TEST(BoardSearch, PlainMillisecondsDropTheSubMillisecondFraction)
{
    const auto moment = QDateTime(QDate(2024, 5, 1), QTime(10, 0, 0, 123), QTimeZone::utc());
    // The 123 milliseconds stay in the result: 1714557600000 for the full second plus 123.
    EXPECT_EQ(BoardSearch::epochMilliseconds(moment), 1714557600123);
}

// The calendar date is read in the given zone, and then midnight of that same date is taken in
// UTC. Cutting the instant itself to a UTC day would go wrong here, since midnight on 5 March in
// Brisbane is still 14:00 on 4 March in UTC.
TEST(BoardSearch, DayMillisecondsAreMidnightUtcOfTheLocalDay)
{
    const QTimeZone zone("Australia/Brisbane");
    const qint64 fifth = BoardSearch::dayMilliseconds(brisbane(2024, 3, 5, 0, 0), zone);
    EXPECT_EQ(fifth, QDateTime(QDate(2024, 3, 5), QTime(0, 0), QTimeZone::utc()).toMSecsSinceEpoch());
    EXPECT_EQ(fifth % 86400000, 0);
    // 23:30 in Brisbane is 13:30 UTC of the same day; 00:30 is 14:30 UTC of the day before.
    EXPECT_EQ(BoardSearch::dayMilliseconds(brisbane(2024, 3, 5, 23, 30), zone), fifth);
    EXPECT_EQ(BoardSearch::dayMilliseconds(brisbane(2024, 3, 5, 0, 30), zone), fifth);
    EXPECT_EQ(BoardSearch::dayMilliseconds(brisbane(2024, 3, 6, 0, 0), zone), fifth + 86400000);
}

// HubSpot requires every filter within a group to match but only one of the groups, so the owner
// and state have to be repeated in each group; a group without them would let other people's
// bookings in.
TEST(BoardSearch, BookingGroupsHoldThreeGroupsDateOnlyPropertiesFirst)
{
    const QDateTime since = brisbane(2024, 3, 5, 0, 0);
    const QDateTime until = brisbane(2024, 3, 12, 0, 0);
    const qint64 day = QDateTime(QDate(2024, 3, 5), QTime(0, 0), QTimeZone::utc()).toMSecsSinceEpoch();
    // From 5 to 12 March is seven days, and the LL suffix keeps the product in 64 bits.
    const qint64 dayUntil = day + 7 * 86400000LL;
    const QJsonArray groups = BoardSearch::bookingGroups(since, until, QString("77"), QString("QLD"));
    ASSERT_EQ(groups.size(), 3);
    const auto expected = [&](const char* property, qint64 from, qint64 to) {
        return BoardSearch::group({ BoardSearch::gte(property, from), BoardSearch::lt(property, to),
            BoardSearch::eq("ticket_owner", "77"), BoardSearch::eq("car_location_at_time_of_sale", "QLD") });
    };
    EXPECT_EQ(groups[0].toObject(), expected("test_drive_booking_date", day, dayUntil));
    EXPECT_EQ(groups[1].toObject(), expected("td_booking_slot_date", day, dayUntil));
    // The third property holds a time as well, so it gets the instants themselves: Brisbane
    // midnight is ten hours, or 36000000 ms, before the `day` used in the other two groups.
    EXPECT_EQ(groups[2].toObject(),
        expected(
            "test_drive_booking_date_and_time__do_not_edit_", since.toMSecsSinceEpoch(), until.toMSecsSinceEpoch()));
}

// With no end, owner or state, each group shrinks to its lower bound, but the three groups remain.
// The loop covers an absent owner and one that is present but empty; the state is passed as an
// empty text both times.
TEST(BoardSearch, BookingGroupsLeaveOutAbsentOrEmptyEndOwnerAndState)
{
    const QDateTime since = brisbane(2024, 3, 5, 9, 0);
    for (const auto& owner : { std::optional<QString>(), std::optional<QString>(QString()) }) {
        const QJsonArray groups = BoardSearch::bookingGroups(since, std::nullopt, owner, QString());
        ASSERT_EQ(groups.size(), 3);
        EXPECT_EQ(propertiesOf(groups[0].toObject()), QStringList { "test_drive_booking_date GTE" });
        EXPECT_EQ(propertiesOf(groups[1].toObject()), QStringList { "td_booking_slot_date GTE" });
        EXPECT_EQ(
            propertiesOf(groups[2].toObject()), QStringList { "test_drive_booking_date_and_time__do_not_edit_ GTE" });
    }
}

// A whole word is looked for first, ignoring case, and the result is in capitals. The fallback
// accepts letters inside a word, so "Mount Isa" gives NT from MOUNT, although ISA contains SA.
// When two whole words qualify, their position is not what counts: NSW beats the earlier ACT.
TEST(BoardSearch, StateInAddress)
{
    const struct {
        std::optional<QString> address;
        std::optional<QString> state;
    } cases[] = {
        { std::nullopt, std::nullopt }, { "42 Queen St, Brisbane", std::nullopt }, { "Sandgate QLD", "QLD" },
        { "Mount Barker SA", "SA" }, // a whole-word code beats one found inside MOUNT
        { "12 Logan Rd, Mount Gravatt QLD 4122", "QLD" }, { "1 Main Rd, Hobart Tas", "TAS" },
        { "Salisbury", "SA" }, // no code as a word: a code inside a word still counts
        { "Mount Isa", "NT" }, { "7 Darwin Ave, Palmerston nt", "NT" }, { "Unit 3/9 Hay St, Perth WA 6000", "WA" },
        { "Canberra ACT, or Sydney NSW", "NSW" }, // the fixed order decides between words
    };
    for (const auto& c : cases)
        EXPECT_EQ(BoardSearch::stateInAddress(c.address), c.state) << c.address.value_or("<none>").toStdString();
}
