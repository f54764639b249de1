#include "dashboard_view.h"
#include "follow_ups.h"
#include "rep_picker.h"
#include "scoreboard.h"
#include "today_bookings.h"

#include "controller_fixture.h"
#include "crm_reads.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace kestrove {
namespace {

using fakes::Answer;
using fakes::FakeHttpServer;
using fakes::FakeHubSpot;
using fakes::RecordedRequest;
using test::ControllerFixture;

// The rep a read of the CRM is for: its owner filter, or the owner its path names; empty for none.
QString repOf(const RecordedRequest& request)
{
    const QJsonObject body = request.json();
    for (const char* property : { "ticket_owner", "hubspot_owner_id", "sales_associate_" }) {
        const QJsonValue value = test::filterValue(body, QString::fromLatin1(property), QStringLiteral("EQ"));
        if (value.isString())
            return value.toString();
    }
    if (FakeHttpServer::matches(FakeHubSpot::owner, request.rawPath))
        return request.path.section(u'/', -1);
    return {};
}

// Holds the CRM's answers to one rep's reads until released.
class RepGate {
public:
    void hold(const QString& rep)
    {
        std::lock_guard<std::mutex> locked(lock_);
        held_ = rep;
    }
    void release()
    {
        {
            std::lock_guard<std::mutex> locked(lock_);
            held_.clear();
        }
        released_.notify_all();
    }
    // On the fake's thread: waits while `request`'s rep is held.
    void pass(const RecordedRequest& request)
    {
        const QString rep = repOf(request);
        std::unique_lock<std::mutex> locked(lock_);
        released_.wait_for(locked, std::chrono::minutes(1), [&] { return rep.isEmpty() || rep != held_; });
    }

private:
    std::mutex lock_;
    std::condition_variable released_;
    QString held_;
};

// What the CRM holds of the two reps: "11" has nobody to follow up and a day that cannot be read;
// "12" has ten people to follow up, the oldest in two days ago, and one booking. Every figure
// counts 3 for "11" and 5 for "12".
void answerForTwoReps(ControllerFixture& fixture)
{
    const QString twoDaysAgo = fixture.now.addDays(-2).toUTC().toString(Qt::ISODate);
    fixture.hubspot.handle("POST", FakeHubSpot::contactSearch, [twoDaysAgo](const RecordedRequest& request) {
        const QString rep = repOf(request);
        const int figure = rep == "12" ? 5 : 3;
        if (!test::filterShape(request.json()).contains("hubspot_owner_id EQ"))
            return FakeHubSpot::searchAnswer({}, figure);
        QList<QJsonObject> people;
        for (int i = 0; rep == "12" && i < 10; ++i)
            people << FakeHubSpot::record(QString::number(900 + i),
                QJsonObject { { "firstname", QStringLiteral("Person %1").arg(i) }, { "check_in_walk_in_date", twoDaysAgo } });
        return FakeHubSpot::searchAnswer(people);
    });
    fixture.hubspot.handle("POST", FakeHubSpot::dealSearch, [](const RecordedRequest& request) {
        const QString rep = repOf(request);
        if (test::filterShape(request.json()).contains("test_drive_booking_date GTE")) {
            if (rep == "11")
                return FakeHubSpot::error(400, "Invalid search.");
            return FakeHubSpot::searchAnswer({ test::dealRecord("b12", { { "dealname", "BK12 - Ann Lee" } }) });
        }
        return FakeHubSpot::searchAnswer({}, rep.isEmpty() ? 0 : rep == "12" ? 5 : 3);
    });
}

struct Screens {
    explicit Screens(SessionViewModel& session)
    {
        for (ScreenModel* model : std::initializer_list<ScreenModel*> { &dashboard, &followUps, &today, &scoreboard, &picker })
            model->setSession(&session);
        followUps.setNow(session.now());
        today.setNow(QDateTime::currentDateTime());
        dashboard.setShown(true);
    }

    QStringList tiles() const
    {
        QStringList texts;
        for (const QVariant& tile : scoreboard.tiles())
            texts << tile.toMap().value("text").toString();
        return texts;
    }

    DashboardModel dashboard;
    FollowUpsModel followUps;
    TodayBookingsModel today;
    ScoreboardModel scoreboard;
    RepPickerModel picker;
};

// What the dashboard shows of a rep once their reads have answered.
struct ReadRep {
    QString count;
    QString subtitle;
    QStringList tiles;
    QStringList bookings;
    bool dayFailed = false;
};

std::map<QString, ReadRep> readReps()
{
    return {
        { "11", { "0", "Nobody to chase. Everyone who came in this week is booked.", { "3", "3", "3", "3", "3" }, {}, true } },
        { "12", { "10", "Longest waiting, 2 days", { "5", "5", "5", "5", "5" }, { "b12" }, false } },
    };
}

bool shows(const Screens& screens, SessionViewModel& session, const ReadRep& rep)
{
    QStringList bookings;
    for (const HubSpotDeal& deal : session.floor()->dayBookings())
        bookings << deal.id();
    return screens.followUps.count() == rep.count && screens.followUps.subtitle() == rep.subtitle
        && screens.tiles() == rep.tiles && bookings == rep.bookings
        && session.floor()->dayProblem().has_value() == rep.dayFailed;
}

// Another rep, chosen from the list or typed by hand: until their follow-ups, day and figures are
// read, each says that it is being read, and nothing of the last rep's shows: not their lines,
// figures, losses or site, nor an empty state. Then the new rep's show, the figures read at once.
TEST(RepChange, ShowsTheNewRepsListsAsBeingReadUntilTheyAre)
{
    const struct {
        const char* name;
        QString from;
        QString to;
        bool typed; // the HubSpot user ID typed by hand, else the person chosen from the list
        bool shown; // the dashboard on screen as the rep changes
    } cases[] = {
        { "chosen: to a rep with ten to follow up", "11", "12", false, true },
        { "chosen: back to a rep with none", "12", "11", false, true },
        { "typed: to a rep with ten to follow up", "11", "12", true, true },
        { "typed: back to a rep with none", "12", "11", true, true },
        { "chosen off screen: to a rep with ten", "11", "12", false, false },
        { "typed off screen: back to a rep with none", "12", "11", true, false },
    };
    const std::map<QString, ReadRep> reps = readReps();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RepGate gate;
        ControllerFixture fixture;
        answerForTwoReps(fixture);
        fixture.hubspot.setGate([&gate](const RecordedRequest& request) -> std::optional<Answer> {
            gate.pass(request);
            return std::nullopt;
        });
        SessionViewModel& session = test::connected(fixture, c.from.toLatin1().constData());
        Screens screens(session);
        session.refreshScore();
        ASSERT_TRUE(ControllerFixture::waitUntil([&] { return shows(screens, session, reps.at(c.from)); }));
        session.pay()->setVasLosses({ VASWatch::Loss { .id = "d1|Tint", .dealID = "d1", .product = "Tint", .margin = 300 } });
        session.pay()->setMonthMargin(4200);
        session.floor()->setMySite(QStringLiteral("QLD"));
        screens.dashboard.setShown(c.shown);

        gate.hold(c.to);
        if (c.typed)
            screens.picker.setOwnerID(c.to);
        else
            session.choose(SalesPerson(c.to, QStringLiteral("Kim Ng"), std::nullopt));
        ControllerFixture::settle();

        EXPECT_EQ(session.settings()->ownerID(), c.to);
        EXPECT_EQ(screens.followUps.count(), "0");
        EXPECT_TRUE(screens.followUps.checking());
        EXPECT_EQ(screens.followUps.subtitle(), QStringLiteral("Checking…"));
        EXPECT_TRUE(screens.followUps.rows().isEmpty());
        EXPECT_TRUE(screens.today.loading());
        EXPECT_FALSE(screens.today.empty());
        EXPECT_EQ(screens.tiles(), QStringList(4, "—"));
        EXPECT_TRUE(session.pay()->vasLosses().empty());
        EXPECT_EQ(session.pay()->monthMargin(), 0);
        EXPECT_EQ(session.floor()->mySite(), std::nullopt);

        gate.release();
        screens.dashboard.setShown(true);
        const ReadRep& after = reps.at(c.to);
        EXPECT_TRUE(ControllerFixture::waitUntil([&] { return shows(screens, session, after); }))
            << screens.followUps.count().toStdString() << " / " << screens.followUps.subtitle().toStdString()
            << " / " << screens.tiles().join(u' ').toStdString();
        EXPECT_FALSE(screens.followUps.checking());
        EXPECT_TRUE(ControllerFixture::waitUntil([] { return !test::requestsRunning(); }));
    }
}

} // namespace
} // namespace kestrove
