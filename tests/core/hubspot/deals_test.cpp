#include "crm_test_support.h"

#include <QTimeZone>

using namespace kestrove;
using namespace kestrove::test;
using fakes::Answer;
using fakes::FakeHubSpot;
using test::failureOf;

namespace {

HubSpotDeal parsed(const char* json)
{
    const std::optional<HubSpotDeal> deal = HubSpotClient::deal(test::props(json));
    EXPECT_TRUE(deal) << json;
    return deal.value_or(HubSpotDeal("?", "?", {}, {}, false, {}, {}, {}));
}

} // namespace

class Deals : public test::CrmTest { };

TEST(DealProperties, AreTheBaseNamesThenTheExtrasThenTheDriveAwayThenTheStock)
{
    const QStringList& names = HubSpotClient::dealProperties();
    EXPECT_EQ(names.size(), 14 + DealExtras::properties().size() + DriveAway::properties().size() + 1);
    EXPECT_EQ(names.size(), 122);
    EXPECT_EQ(names.mid(0, 3), (QStringList { "dealname", "dealstage", "amount" }));
    EXPECT_EQ(names[13], "td_confirmation_call___1_hr_before_td");
    EXPECT_EQ(names.mid(14, DealExtras::properties().size()), DealExtras::properties());
    EXPECT_EQ(names.mid(14 + DealExtras::properties().size(), DriveAway::properties().size()), DriveAway::properties());
    EXPECT_EQ(names.last(), "stock_id");
    EXPECT_FALSE(names.contains("ticket_owner"));

    // The extras and the drive-away build-up share four names, asked for twice.
    QStringList twice;
    for (const QString& name : names) {
        if (names.count(name) == 2 && !twice.contains(name))
            twice.append(name);
    }
    twice.sort();
    EXPECT_EQ(twice,
        (QStringList {
            "extended_warranty_amount", "extended_warranty_plan_new", "service_duration_years", "servicing_price" }));
}

TEST(DealParser, BuildsADealFromAnIdAlone)
{
    const HubSpotDeal deal = parsed(R"({"id":"123"})");
    EXPECT_EQ(deal.id(), "123");
    EXPECT_EQ(deal.name, "Deal 123");
    EXPECT_FALSE(deal.isClosed);
    EXPECT_FALSE(deal.vehicle);
    EXPECT_FALSE(deal.stage || deal.amount || deal.lastModified || deal.appointmentID || deal.ownerID || deal.siteState
        || deal.soldAt || deal.bookingSlot || deal.bookedAt || deal.testDriveStatus);
    EXPECT_FALSE(deal.isInterstate);
    EXPECT_EQ(deal.extras, DealExtras::read({}));
    EXPECT_EQ(deal.driveAway, DriveAway::from({}));
}

TEST(DealParser, GivesNoDealWithoutATextId)
{
    EXPECT_FALSE(HubSpotClient::deal(test::props(R"({"id":123,"properties":{"dealname":"ABC1 - Jo"}})")));
    EXPECT_FALSE(HubSpotClient::deal(test::props(R"({"properties":{"dealname":"ABC1 - Jo"}})")));
}

TEST(DealParser, ReadsEveryFieldFromItsProperty)
{
    const HubSpotDeal deal = parsed(R"({"id":"88","properties":{
        "dealname":"ABC123 - Jane Citizen","dealstage":"appointmentscheduled","amount":"25990.00",
        "hs_lastmodifieddate":"2024-05-01T10:00:00.123Z","vehicle_make":"Toyota","vehicle_variant":"Hilux SR5",
        "vehicle_year":"2019","car_images":" https://img.example/1.jpg ;https://img.example/2.jpg",
        "vehicle_url":"https://cars.example/listing/9","appointment_id":4821,"vehicle_location":"Brisbane hub",
        "vehicle_current_address":"1 Main St","ticket_owner":"77","car_location_at_time_of_sale":"QLD",
        "interstate_sale_yesno":"YES","date_of_sale":"2024-04-30","td_booking_slot":"10:00 am - 10:30 am",
        "td_booking_slot_time":"ignored","td_confirmation_call___1_hr_before_td":"1714554000000",
        "test_drive_status":"Checked-In"}})");
    EXPECT_EQ(deal.name, "ABC123 - Jane Citizen");
    EXPECT_EQ(deal.stage, "appointmentscheduled");
    EXPECT_EQ(deal.amount, "25990.00");
    EXPECT_FALSE(deal.isClosed);
    EXPECT_EQ(deal.lastModified, utc(2024, 5, 1, 10, 0, 0, 123));
    ASSERT_TRUE(deal.vehicle);
    EXPECT_EQ(deal.vehicle->description(), "2019 Toyota Hilux SR5");
    EXPECT_EQ(deal.vehicle->imageURL, QUrl("https://img.example/1.jpg"));
    EXPECT_EQ(deal.vehicle->listingURL, QUrl("https://cars.example/listing/9"));
    EXPECT_EQ(deal.vehicle->hub, "Brisbane hub");
    EXPECT_EQ(deal.vehicle->address, "1 Main St");
    EXPECT_EQ(deal.appointmentID, "4821");
    EXPECT_EQ(deal.ownerID, "77");
    EXPECT_EQ(deal.siteState, "QLD");
    EXPECT_TRUE(deal.isInterstate);
    EXPECT_EQ(deal.soldAt, utc(2024, 4, 30));
    EXPECT_EQ(deal.bookingSlot, "10:00 am - 10:30 am");
    EXPECT_EQ(deal.bookedAt, utc(2024, 5, 1, 10)); // the reminder call at 09:00 plus an hour
    EXPECT_EQ(deal.testDriveStatus, "Checked-In");
}

TEST(DealParser, DecidesClosedByTheFlagOrElseTheStage)
{
    struct Case {
        const char* json;
        bool closed;
    };
    for (const Case& c : std::vector<Case> {
             { R"({"id":"1","properties":{"hs_is_closed":"false","dealstage":"closedwon"}})", false },
             { R"({"id":"1","properties":{"hs_is_closed":"True","dealstage":"closedwon"}})", false },
             { R"({"id":"1","properties":{"hs_is_closed":"true"}})", true },
             { R"({"id":"1","properties":{"hs_is_closed":true}})", true },
             { R"({"id":"1","properties":{"hs_is_closed":null,"dealstage":"closedlost"}})", true },
             { R"({"id":"1","properties":{"dealstage":"ClosedWon"}})", true },
             { R"({"id":"1","properties":{"dealstage":"qualified"}})", false },
         })
        EXPECT_EQ(parsed(c.json).isClosed, c.closed) << c.json;
}

TEST(DealParser, KeepsTextsAsTheyCame)
{
    const HubSpotDeal deal = parsed(R"({"id":"5","properties":{"dealname":"","amount":" 12 ","appointment_id":48.5,
        "interstate_sale_yesno":"Y","vehicle_location":"Depot","test_drive_booking_time":"9am",
        "td_booking_slot":"10am"}})");
    EXPECT_EQ(deal.name, "");
    EXPECT_EQ(deal.amount, " 12 ");
    EXPECT_FALSE(deal.appointmentID);
    EXPECT_FALSE(deal.isInterstate);
    EXPECT_FALSE(deal.vehicle); // a hub alone is no vehicle
    EXPECT_EQ(deal.bookingSlot, "9am");
}

TEST(DealParser, KeepsAVehicleWithOnlyAnAddressToShow)
{
    const HubSpotDeal withImage = parsed(R"({"id":"5","properties":{"car_images":",;https://img.example/a.jpg"}})");
    ASSERT_TRUE(withImage.vehicle);
    EXPECT_EQ(withImage.vehicle->imageURL, QUrl("https://img.example/a.jpg"));
    EXPECT_FALSE(parsed(R"({"id":"5","properties":{"car_images":" , ;","vehicle_url":""}})").vehicle);
    EXPECT_FALSE(parsed(R"({"id":"5","properties":{"vehicle_url":"not a url"}})").vehicle);
}

TEST(DealParser, ReadsTheModificationTimeWithOrWithoutFraction)
{
    EXPECT_EQ(parsed(R"({"id":"1","properties":{"hs_lastmodifieddate":"2024-05-01T10:00:00Z"}})").lastModified,
        utc(2024, 5, 1, 10));
    EXPECT_EQ(parsed(R"({"id":"1","properties":{"hs_lastmodifieddate":"2024-05-01T10:00:00.123Z"}})").lastModified,
        utc(2024, 5, 1, 10, 0, 0, 123));
    EXPECT_FALSE(parsed(R"({"id":"1","properties":{"hs_lastmodifieddate":"1714557600000"}})").lastModified);
}

TEST(CrmDates, ReadEpochMillisecondsInternetTimesAndDays)
{
    const std::vector<std::pair<QString, std::optional<QDateTime>>> cases {
        { "1714557600000", utc(2024, 5, 1, 10) },
        { "1714557600000.0", utc(2024, 5, 1, 10) },
        { "2024-05-01T10:00:00.123Z", utc(2024, 5, 1, 10, 0, 0, 123) },
        { "2024-05-01T20:00:00+10:00", utc(2024, 5, 1, 10) },
        { "2024-05-01", utc(2024, 5, 1) },
        { "1000000000", std::nullopt },
        { " 1714557600000", std::nullopt },
        { "1714557600000\n", std::nullopt },
        { "2024-05-01\n", std::nullopt },
        { "01/05/2024", std::nullopt },
        { "2024-02-30", std::nullopt },
        { "2024-05-01T10:00:00", std::nullopt },
        { "", std::nullopt },
        { "1e400", std::nullopt },
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(HubSpotClient::date(text), expected) << text.toStdString();
}

TEST_F(Deals, ReadsADealByIdWithTheFullPropertyList)
{
    crm.putDeal("8812", test::props(R"({"dealname":"XYZ789 - Lee","dealstage":"closedwon"})"));
    const HubSpotDeal deal = test::await(client().deal("8812"));
    EXPECT_EQ(deal.id(), "8812");
    EXPECT_EQ(deal.reference(), "XYZ789");
    EXPECT_TRUE(deal.isClosed);

    const auto sent = crm.requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "GET");
    EXPECT_EQ(sent[0].rawPath, "/crm/v3/objects/deals/8812");
    EXPECT_EQ(sent[0].query.size(), 1);
    EXPECT_EQ(sent[0].queryValue("properties"), HubSpotClient::dealProperties().join(','));
}

TEST_F(Deals, AnUnknownDealIsNotFound)
{
    HubSpotError error = failureOf(client().deal("404404"));
    EXPECT_EQ(error.kind(), HubSpotError::Kind::notFound);
    EXPECT_EQ(error.userText(), "Deal 404404 not found in HubSpot");

    crm.script("GET", FakeHubSpot::deal, Answer::json(R"({"id":77})"));
    error = failureOf(client().deal("77"));
    EXPECT_EQ(error.userText(), "Deal 77 not found in HubSpot");

    crm.script("GET", FakeHubSpot::deal, FakeHubSpot::error(500, "internal"));
    error = failureOf(client().deal("77"));
    EXPECT_EQ(error.kind(), HubSpotError::Kind::api);
    EXPECT_EQ(error.status(), 500);
}

TEST_F(Deals, AnIdIsOnePathSegmentWhateverItHolds)
{
    crm.script("GET", FakeHubSpot::deal, Answer::json(R"({"id":"x","properties":{}})"));
    test::await(client().deal("12/../34?limit=1#x y"));
    const auto sent = crm.requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].rawPath, "/crm/v3/objects/deals/12%2F..%2F34%3Flimit%3D1%23x%20y");
    EXPECT_EQ(sent[0].path, "/crm/v3/objects/deals/12/../34?limit=1#x y");
    EXPECT_EQ(sent[0].query.size(), 1);

    for (const QString id : { "", ".", ".." }) {
        const HubSpotError error = failureOf(client().deal(id));
        EXPECT_EQ(error.kind(), HubSpotError::Kind::notFound);
        EXPECT_EQ(error.text(), "Deal " + id);
    }
    EXPECT_EQ(crm.requests().size(), 1u);
}
