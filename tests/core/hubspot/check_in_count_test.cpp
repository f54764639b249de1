#include "crm_test_support.h"
#include "hubspot/board_lists.h"

#include <QTimeZone>

using namespace kestrove;
using fakes::Answer;
using fakes::FakeHubSpot;
using test::failureOf;

class CheckInCount : public test::CrmTest { };

TEST_F(CheckInCount, IsTheTotalOfOneContactSearch)
{
    crm.script("POST", FakeHubSpot::contactSearch,
        { Answer::json(R"({"total":7,"results":[{"id":"1"}]})"), Answer::json(R"({"total":"7"})") });
    const QDateTime since = QDateTime::fromMSecsSinceEpoch(1714557600123, QTimeZone::utc());
    EXPECT_EQ(QCoro::waitFor(client().countCheckIns(QString("77"), since)), 7);
    EXPECT_EQ(QCoro::waitFor(client().countCheckIns(std::nullopt, since)), 0);

    const auto sent = crm.requests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].json(), BoardLists::checkInCountBody(QString("77"), since));
    EXPECT_EQ(sent[1].json(), BoardLists::checkInCountBody(std::nullopt, since));
}

TEST_F(CheckInCount, AFailedSearchFailsTheCount)
{
    crm.script("POST", FakeHubSpot::contactSearch, FakeHubSpot::error(403, "missing scope"));
    EXPECT_EQ(failureOf(client().countCheckIns(std::nullopt, QDateTime::currentDateTime())),
        HubSpotError::api(403, "missing scope"));
}
