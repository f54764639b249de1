// The rep's screens: the dashboard with its floor, bookings and follow-ups, the day view, the pay
// screen, the scoreboard and its drill-down. The stage's bookings, follow-ups and sales belong to
// its rep Priya, so most states read as her (her CRM owner id) and give the seat's own back after.

#include "pictures.h"

#include "session_view_model.h"
#include "stage.h"

#include "accounts/seat_session.h"
#include "support/network.h"

#include <QCursor>
#include <QJsonObject>
#include <QNetworkReply>
#include <QCoro/QCoroTask>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimeZone>

#include <algorithm>
#include <memory>

namespace kestrove::Pictures {

namespace {

const QString priya = QStringLiteral("5002");

// Evaluates `script` in the scope of a screen's root (its properties, functions and ids).
QVariant evaluate(QQuickItem* item, const QString& script)
{
    if (!item)
        return { };
    QQmlExpression expression(qmlContext(item), item, script);
    return expression.evaluate();
}

// The dashboard's floor panel.
QObject* floorModel(Scene& scene)
{
    QQuickItem* view = scene.page();
    return view ? view->findChild<QObject*>(QStringLiteral("floorModel")) : nullptr;
}

FloorState& floor(Scene& scene)
{
    return *scene.session().floor();
}

bool dayLoaded(Scene& scene, const QDate& day)
{
    const FloorState& state = floor(scene);
    return !state.dayLoading() && state.dayOfBookings() && state.dayOfBookings()->date() == day;
}

// The seat's own owner id while a state reads as someone else.
QString& keptOwner()
{
    static QString kept;
    return kept;
}

// Reads as the owner `id`, once today's bookings, the follow-ups and the figures that change
// brings are in.
void readAs(Scene& scene, const QString& id)
{
    SettingsState& settings = *scene.session().settings();
    keptOwner() = settings.ownerID();
    if (settings.ownerID() != id) {
        // As a rep change in the application reads: the figures and the rep's site.
        settings.setOwnerID(id);
        QCoro::waitFor(scene.session().refreshScore());
        QCoro::waitFor(scene.session().loadSite());
    }
    QCoro::waitFor(scene.session().loadDay(QDateTime::currentDateTime(), false));
    QCoro::waitFor(scene.session().loadFollowUps(false));
    Scene::waitFor([&] { return dayLoaded(scene, QDate::currentDate()) && !floor(scene).followUpsLoading(); });
}

void readAsSeat(Scene& scene)
{
    SettingsState& settings = *scene.session().settings();
    if (settings.ownerID() != keptOwner()) {
        settings.setOwnerID(keptOwner());
        QCoro::waitFor(scene.session().refreshScore());
        QCoro::waitFor(scene.session().loadSite());
    }
}

void back(Scene& scene)
{
    scene.tool(QStringLiteral("record"));
    readAsSeat(scene);
}

// The dashboard, read as Priya.
QQuickWindow* dashboard(Scene& scene)
{
    readAs(scene, priya);
    QQuickWindow* window = scene.tool(QStringLiteral("dashboard"));
    return Scene::waitFor([&] { return scene.page() != nullptr; }) ? window : nullptr;
}

// The More page on `page` ("day" or "pay"), read as `owner`.
QQuickItem* more(Scene& scene, const QString& page, const QString& owner = priya)
{
    readAs(scene, owner);
    scene.tool(QStringLiteral("more"));
    if (!Scene::waitFor([&] { return scene.page() != nullptr; }))
        return nullptr;
    scene.page()->setProperty("page", page);
    QQuickItem* content = within(scene.page(), QStringLiteral("content"));
    QQuickItem* shown = nullptr;
    Scene::waitFor([&] { return (shown = content ? content->property("item").value<QQuickItem*>() : nullptr); });
    return shown;
}

bool payRead(Scene& scene)
{
    return Scene::waitFor([&] { return !scene.session().pay()->payLoading(); });
}

// Customers waiting on the floor, put into the CRM relative to now: one unattended for 25
// minutes, one greeted by a rep, and one at another showroom.
struct Walkin {
    const char* id;
    const char* reference;
    const char* name;
    const char* car;
    const char* address;
    int minutesAgo;
};

const Walkin walkins[] = {
    { "9301", "N4BRKX", "Noah Barker", "2020 Mazda CX-5 Maxx Sport", "40 Gympie Rd, Kedron QLD 4031", 25 },
    { "9302", "R8CLKE", "Ruby Clarke", "2021 Kia Sportage SX", "40 Gympie Rd, Kedron QLD 4031", 14 },
    { "9303", "O2FLDS", "Oscar Field", "2019 Hyundai i30 Active", "12 Parramatta Rd, Granville NSW 2142", 6 },
};

QJsonObject walkinDeal(const Walkin& walkin, const QString& status)
{
    const QStringList car = QString::fromLatin1(walkin.car).split(u' ');
    return QJsonObject { { "dealname", QLatin1String(walkin.reference) + QStringLiteral(" - ") + QLatin1String(walkin.name) },
        { "dealstage", "checkedin" }, { "ticket_owner", "5002" }, { "hubspot_owner_id", "5002" },
        { "vehicle_year", car.value(0) }, { "vehicle_make", car.value(1) },
        { "vehicle_variant", car.mid(2).join(u' ') }, { "td_address", QLatin1String(walkin.address) },
        { "test_drive_status", status },
        { "check_inwalk_in_date",
            QDateTime::currentDateTimeUtc().addSecs(-60 * walkin.minutesAgo).toString(Qt::ISODateWithMs) } };
}

void walkIn(Scene& scene)
{
    for (const Walkin& walkin : walkins)
        scene.stage().crm().putDeal(QLatin1String(walkin.id), walkinDeal(walkin, QStringLiteral("Checked-In")));
    scene.stage().backend().greet(
        QStringLiteral("9302"), QStringLiteral("Priya Nair"), QDateTime::currentDateTimeUtc().addSecs(-8 * 60));
}

void walkOut(Scene& scene)
{
    for (const Walkin& walkin : walkins)
        scene.stage().crm().putDeal(QLatin1String(walkin.id), walkinDeal(walkin, QStringLiteral("Test Drive Done")));
    std::vector<WaitingCustomer> staying;
    for (const WaitingCustomer& customer : floor(scene).waiting()) {
        if (!customer.id.startsWith(QStringLiteral("930")))
            staying.push_back(customer);
    }
    floor(scene).setWaiting(staying);
}

// The floor list open on the dashboard, once its rows are in.
QQuickWindow* floorOpen(Scene& scene, int rows)
{
    QQuickWindow* window = dashboard(scene);
    QQuickItem* view = scene.page();
    if (!window || !view)
        return nullptr;
    view->setProperty("showingFloor", true);
    QObject* model = floorModel(scene);
    Scene::waitFor([&] { return model && model->property("rows").toList().size() >= rows; });
    return window;
}

// A seat without the manager's tier, for the rep's view of the floor.
SeatSession& plainSeat()
{
    static QTemporaryDir folder;
    static SeatSession seat(Backend(QUrl(), QString()),
        std::make_unique<QSettings>(folder.filePath(QStringLiteral("seat.ini")), QSettings::IniFormat));
    return seat;
}

std::optional<QString>& keptSite()
{
    static std::optional<QString> kept;
    return kept;
}

DealExtras::Extra sold(const char* name)
{
    return DealExtras::Extra(QLatin1String(name), std::nullopt, std::nullopt, std::nullopt);
}

// A drill-down in one of its forms; `loaded` reads the rep's sales of the month from the CRM.
Screen drilldown(const char* name, std::function<void(Scene&)> open, bool loading = false)
{
    return { QLatin1String(name),
        [open](Scene& scene) {
            readAs(scene, priya);
            open(scene);
            return scene.sheet(QStringLiteral("drilldownSheet"));
        },
        [](Scene& scene) {
            scene.session().closeDrilldown();
            readAsSeat(scene);
        },
        Screen::When::signedIn, loading };
}

const Add dashboards({
    // The floor for a manager: the site pills with their counts, a customer unattended for 25
    // minutes (the wait pill) and one greeted; then for a rep whose showroom is not set yet.
    { QStringLiteral("dash-floor-manager"),
        [](Scene& scene) {
            walkIn(scene);
            return floorOpen(scene, 2);
        },
        [](Scene& scene) {
            walkOut(scene);
            back(scene);
        } },
    { QStringLiteral("dash-floor-rep-no-site"),
        [](Scene& scene) {
            QQuickWindow* window = dashboard(scene);
            QObject* model = floorModel(scene);
            if (!window || !model)
                return static_cast<QQuickWindow*>(nullptr);
            model->setProperty("seatSession", QVariant::fromValue<QObject*>(&plainSeat()));
            // The site the showing asks for lands first (nothing is still being read), then goes.
            Scene::waitFor([&] {
                const QList<QNetworkReply*> replies = Network::manager().findChildren<QNetworkReply*>();
                return floor(scene).mySite().has_value()
                    && std::none_of(replies.begin(), replies.end(), [](QNetworkReply* reply) { return reply->isRunning(); });
            }, 5000);
            keptSite() = floor(scene).mySite();
            floor(scene).setMySite(std::nullopt);
            scene.page()->setProperty("showingFloor", true);
            return window;
        },
        [](Scene& scene) {
            if (QObject* model = floorModel(scene))
                model->setProperty("seatSession", QVariant::fromValue<QObject*>(nullptr));
            floor(scene).setMySite(keptSite());
            back(scene);
        } },

    // Today's bookings by the hour at ten past two, with "2 pm" as the current hour.
    { QStringLiteral("dash-bookings"),
        [](Scene& scene) {
            QQuickWindow* window = dashboard(scene);
            if (window)
                scene.page()->setProperty("now", QDateTime(QDate::currentDate(), QTime(14, 10)));
            if (QQuickItem* scroller = within(scene.page(), QStringLiteral("scroller")))
                scroller->setProperty("contentY", 180);
            return window;
        },
        back },

    // Today's bookings still being read: the spinner beside "Today", nothing under it yet.
    { QStringLiteral("dash-bookings-loading"),
        [](Scene& scene) {
            QQuickWindow* window = dashboard(scene);
            floor(scene).setDayBookings({});
            floor(scene).setDayOfBookings(std::nullopt);
            floor(scene).setDayLoading(true);
            return window;
        },
        [](Scene& scene) {
            floor(scene).setDayLoading(false);
            QCoro::waitFor(scene.session().loadDay(QDateTime::currentDateTime(), true));
            back(scene);
        },
        Screen::When::signedIn, true },

    // The follow-ups open, with more of them than one page holds.
    { QStringLiteral("dash-follow-ups"),
        [](Scene& scene) {
            QQuickWindow* window = dashboard(scene);
            if (!window)
                return window;
            floor(scene).setFollowUps(floor(scene).followUps(), int(floor(scene).followUps().size()) + 40);
            scene.page()->setProperty("showingFollowUps", true);
            // Down to the line under the rows, once they have opened, with the pointer off them.
            QCursor::setPos(window->mapToGlobal(QPoint(4, 4)));
            Scene::waitFor([] { return false; }, 400);
            if (QQuickItem* scroller = within(scene.page(), QStringLiteral("scroller")))
                scroller->setProperty("contentY", 300);
            return window;
        },
        [](Scene& scene) {
            floor(scene).setFollowUps(floor(scene).followUps(), int(floor(scene).followUps().size()));
            back(scene);
        } },

    // The day view: today, a day with nothing booked, and a day whose bookings have all arrived.
    { QStringLiteral("dash-day-today"),
        [](Scene& scene) { return more(scene, QStringLiteral("day")) ? scene.window() : nullptr; }, back },
    { QStringLiteral("dash-day-empty"),
        [](Scene& scene) {
            QQuickItem* day = more(scene, QStringLiteral("day"));
            if (!day)
                return static_cast<QQuickWindow*>(nullptr);
            const QDate tomorrow = QDate::currentDate().addDays(1);
            day->setProperty("day", QDateTime(tomorrow, QTime(9, 0)));
            Scene::waitFor([&] { return dayLoaded(scene, tomorrow); });
            return scene.window();
        },
        back },
    { QStringLiteral("dash-day-arrived"),
        [](Scene& scene) {
            if (!more(scene, QStringLiteral("day")))
                return static_cast<QQuickWindow*>(nullptr);
            std::vector<HubSpotDeal> arrived;
            for (const HubSpotDeal& deal : floor(scene).dayBookings()) {
                if (deal.hasArrived()) {
                    HubSpotDeal shown = deal;
                    shown.extras.sold = { sold("Extended warranty"), sold("Tint"), sold("Paint protection"),
                        sold("Mats"), sold("Roadside") };
                    arrived.push_back(shown);
                }
            }
            floor(scene).setDayBookings(arrived);
            return scene.window();
        },
        [](Scene& scene) {
            scene.tool(QStringLiteral("record"));
            QCoro::waitFor(scene.session().loadDay(QDateTime::currentDateTime(), true));
            readAsSeat(scene);
        } },

    // The pay screen: a rep with no sales this month, one whose month could not be read, and
    // Priya's month with its next rung and her deals, the first one's working open.
    { QStringLiteral("pay-empty"),
        [](Scene& scene) {
            QQuickItem* pay = more(scene, QStringLiteral("pay"), QStringLiteral("5099"));
            return pay && payRead(scene) ? scene.window() : nullptr;
        },
        back },
    { QStringLiteral("pay-problem"),
        [](Scene& scene) {
            QQuickItem* pay = more(scene, QStringLiteral("pay"));
            if (!pay || !payRead(scene))
                return static_cast<QQuickWindow*>(nullptr);
            scene.session().pay()->setPayProblem(
                QStringLiteral("Couldn't read the month: the connection to HubSpot timed out."));
            return scene.window();
        },
        [](Scene& scene) {
            scene.session().pay()->setPayProblem(std::nullopt);
            back(scene);
        } },
    { QStringLiteral("pay-deals"),
        [](Scene& scene) {
            QQuickItem* pay = more(scene, QStringLiteral("pay"));
            if (!pay || !payRead(scene))
                return static_cast<QQuickWindow*>(nullptr);
            evaluate(pay, QStringLiteral("model.deals.length > 0 && toggle(model.deals[0].id)"));
            return scene.window();
        },
        back },
    { QStringLiteral("pay-deals-working"),
        [](Scene& scene) {
            QQuickItem* pay = more(scene, QStringLiteral("pay"));
            if (!pay || !payRead(scene))
                return static_cast<QQuickWindow*>(nullptr);
            evaluate(pay, QStringLiteral("model.deals.length > 0 && toggle(model.deals[0].id)"));
            Scene::waitFor([] { return false; }, 400);
            evaluate(pay, QStringLiteral("scroller.contentItem.contentY = Math.max(0, scroller.contentItem.contentHeight - scroller.height)"));
            return scene.window();
        },
        back },

    // The scoreboard on the dashboard, with its four tiles and with the fifth for cancellations.
    { QStringLiteral("pay-scoreboard"),
        [](Scene& scene) {
            QCoro::waitFor(scene.session().refreshScore());
            scene.session().pay()->setScore(RepScore { 2, 14, 9, 5, 0 });
            return scene.tool(QStringLiteral("dashboard"));
        },
        [](Scene& scene) {
            scene.tool(QStringLiteral("record"));
            QCoro::waitFor(scene.session().refreshScore());
        } },
    { QStringLiteral("pay-scoreboard-cancelled"),
        [](Scene& scene) {
            QCoro::waitFor(scene.session().refreshScore());
            scene.session().pay()->setScore(RepScore { 0, 1234, 9, 5, 2 });
            return scene.tool(QStringLiteral("dashboard"));
        },
        [](Scene& scene) {
            scene.tool(QStringLiteral("record"));
            QCoro::waitFor(scene.session().refreshScore());
        } },

    // The drill-down loading, with nothing in it, and with the rep's sales of the month.
    drilldown("pay-drilldown-loading",
        [](Scene& scene) {
            Drilldown loading;
            loading.title = QStringLiteral("Sold this month");
            loading.loading = true;
            scene.session().pay()->setDrilldown(loading);
        },
        true),
    drilldown("pay-drilldown-empty",
        [](Scene& scene) {
            Drilldown empty;
            empty.title = QStringLiteral("Cancelled this month");
            scene.session().pay()->setDrilldown(empty);
        }),
    drilldown("pay-drilldown-loaded",
        [](Scene& scene) {
            scene.session().openDrilldown(QStringLiteral("soldThisMonth"));
            Scene::waitFor([&] {
                const std::optional<Drilldown>& shown = scene.session().pay()->drilldown();
                return shown && !shown->loading;
            });
        }),
});

} // namespace

} // namespace kestrove::Pictures
