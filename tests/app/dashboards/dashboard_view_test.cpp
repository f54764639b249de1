#include "dashboard_view.h"

#include "controller_fixture.h"
#include "crm_reads.h"

#include <gtest/gtest.h>

namespace kestrove {
namespace {

using test::askedOnceQuiet;
using test::ControllerFixture;

// Showing reads the four lists once, whichever of the controller and the showing comes first;
// nothing is read before.
TEST(DashboardModel, ShowingReadsTheFourListsOnce)
{
    for (const bool sessionFirst : { true, false }) {
        SCOPED_TRACE(sessionFirst ? "session first" : "shown first");
        ControllerFixture fixture;
        SessionViewModel& session = test::connected(fixture, "11");
        askedOnceQuiet(fixture);
        DashboardModel model;
        if (sessionFirst) {
            model.setSession(&session);
            EXPECT_EQ(askedOnceQuiet(fixture), QStringList());
            model.setShown(true);
        } else {
            model.setShown(true);
            EXPECT_EQ(askedOnceQuiet(fixture), QStringList());
            model.setSession(&session);
        }
        model.setShown(true);
        model.setSession(&session);
        QStringList asked = askedOnceQuiet(fixture);
        asked.sort();
        EXPECT_EQ(asked, (QStringList { "day", "floor", "followUps", "site" }));
    }
}

// Another rep: today's bookings afresh, then the follow-ups, but only while shown. Shown again,
// the lists held are the previous rep's, so they are read again (the floor's peek is still fresh).
TEST(DashboardModel, AnotherRepReadsTheDayThenTheFollowUpsWhileShown)
{
    test::ShownModel<DashboardModel> shown;

    shown.session.settings()->setOwnerID("12");
    EXPECT_EQ(askedOnceQuiet(shown.fixture), (QStringList { "day", "followUps" }));

    shown.model.setShown(false);
    shown.session.settings()->setOwnerID("11");
    EXPECT_FALSE(shown.session.floor()->dayLoading());
    EXPECT_FALSE(shown.session.floor()->followUpsLoading());
    EXPECT_EQ(askedOnceQuiet(shown.fixture), QStringList());

    shown.model.setShown(true);
    QStringList asked = askedOnceQuiet(shown.fixture);
    asked.sort();
    EXPECT_EQ(asked, (QStringList { "day", "followUps", "site" }));
}

// A refresh reads the follow-ups however fresh they are; another refresh while it reads adds
// nothing.
TEST(DashboardModel, RefreshReadsTheFollowUpsOnceAtATime)
{
    test::ShownModel<DashboardModel> shown;

    shown.model.refresh();
    EXPECT_TRUE(shown.model.refreshing());
    shown.model.refresh();
    ASSERT_TRUE(ControllerFixture::waitUntil([&] { return !shown.model.refreshing(); }));
    EXPECT_EQ(askedOnceQuiet(shown.fixture), QStringList { "followUps" });
}

} // namespace
} // namespace kestrove
