// The manager board's states: the live showroom with its figures, products, reps and diary, a site
// still to come, and the national board; and the tool strip for a recorder's seat and over a web
// tool with the current car's appointment id.

#include "pictures.h"

#include "kestrove_app.h"
#include "manager_view.h"
#include "session_view_model.h"
#include "stage.h"

#include "accounts/keychain.h"
#include "accounts/seat_session.h"

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

#include <QCoro/QCoroTask>

namespace kestrove::Pictures {

namespace {

ManagerModel* currentBoard(Scene& scene)
{
    QObject* page = scene.page();
    return page ? qobject_cast<ManagerModel*>(page->property("board").value<QObject*>()) : nullptr;
}

// The manager page, once its loads have returned.
ManagerModel* managerPage(Scene& scene)
{
    scene.tool(QStringLiteral("manager"));
    QPointer<ManagerModel> board;
    if (!Scene::waitFor([&] { return (board = currentBoard(scene)) != nullptr; }))
        return nullptr;
    QCoro::waitFor(board->reload());
    BoardsState* boards = scene.session().boards();
    Scene::waitFor([boards] { return !boards->vasLoading() && !boards->floorLoading(); });
    return currentBoard(scene);
}

// A good day on the showroom floor; the stage's CRM sells nothing on most days.
VASBoard showroomDay()
{
    VASBoard board;
    board.deals = 5;
    board.checkedIn = 7;
    board.booked = 8;
    board.inHouse = 3;
    board.bringYourOwn = 1;
    board.online = 1;
    board.interstate = 0;
    board.bare = 1;
    board.revenue = 6845.5;
    board.lines = { { QStringLiteral("Extended warranty"), 3, 3897, 0.6 }, { QStringLiteral("Tint"), 3, 1350, 0.6 },
        { QStringLiteral("Paint protection"), 1, 1099, 0.2 }, { QStringLiteral("Roadside assist"), 2, 499.5, 0.4 },
        { QStringLiteral("Floor mats"), 0, 0, 0 } };
    board.reps = { { QStringLiteral("5002"), 3, 4296.5, 2 }, { QStringLiteral("5001"), 1, 2250, 1 },
        { QStringLiteral("5003"), 1, 299, 0 } };
    return board;
}

void leaveBoard(Scene& scene)
{
    scene.tool(QStringLiteral("record"));
    scene.session().boards()->setVas({ });
}

// Lays out `item` and everything in it at once, the layouts inside first.
void laidOut(QQuickItem* item)
{
    if (!item)
        return;
    for (QQuickItem* child : item->childItems())
        laidOut(child);
    item->ensurePolished();
}

// The manager page scrolled to its foot, the rows just set laid out first.
bool toFoot(Scene& scene)
{
    QObject* page = scene.page();
    QObject* flickable = page ? page->property("contentItem").value<QObject*>() : nullptr;
    if (!flickable)
        return false;
    laidOut(qobject_cast<QQuickItem*>(page));
    flickable->setProperty("contentY",
        flickable->property("contentHeight").toDouble() - flickable->property("height").toDouble());
    return true;
}

// The live showroom on a good day, its diary from the stage's CRM with two drives still to give
// out; `foot`: scrolled down to the diary.
Screen showroom(const char* name, bool foot)
{
    return { QLatin1String(name),
        [foot](Scene& scene) -> QQuickWindow* {
            if (!managerPage(scene))
                return nullptr;
            BoardsState* boards = scene.session().boards();
            boards->setVas(showroomDay());
            std::vector<HubSpotDeal> bookings = boards->floorBookings();
            for (std::size_t index = 3; index < bookings.size() && index < 5; ++index)
                bookings[index].ownerID = std::nullopt;
            boards->setFloorBookings(bookings);
            if (foot && !toFoot(scene))
                return nullptr;
            return scene.window();
        },
        leaveBoard };
}

// The national board from the stage's month of sales, once its bars have grown; `foot`: scrolled
// down to its products.
Screen country(const char* name, bool foot)
{
    return { QLatin1String(name),
        [foot](Scene& scene) -> QQuickWindow* {
            ManagerModel* board = managerPage(scene);
            if (!board)
                return nullptr;
            board->setSite(QStringLiteral("CEO"));
            if (!Scene::waitFor([&] {
                    QObject* page = scene.page();
                    QObject* national = page ? page->findChild<QObject*>(QStringLiteral("national")) : nullptr;
                    QObject* view = national ? national->property("item").value<QObject*>() : nullptr;
                    return view && !view->property("springing").toBool();
                }))
                return nullptr;
            if (foot && !toFoot(scene))
                return nullptr;
            return scene.window();
        },
        leaveBoard };
}

// The manager page on another site.
Screen site(const char* name, const char* raw)
{
    return { QLatin1String(name),
        [raw](Scene& scene) -> QQuickWindow* {
            ManagerModel* board = managerPage(scene);
            if (!board)
                return nullptr;
            board->setSite(QLatin1String(raw));
            if (QPointer<ManagerModel> shown = board)
                QCoro::waitFor(shown->reload());
            return scene.window();
        },
        leaveBoard };
}

// The seat signed in with the key of the stage's seat `email`.
bool seatOf(Scene& scene, const QString& email)
{
    Keychain::set(scene.stage().seatKey(email), Keychain::seatKey);
    QCoro::waitFor(scene.app().seatSession().refresh());
    const SeatSession::State state = scene.app().seatSession().state();
    return state.holder() && state.holder()->email == email;
}

// A deal at the desk whose car has an appointment id, so the strip shows its chip.
void carAtTheDesk(Scene& scene)
{
    HubSpotDeal deal(QStringLiteral("9001"), QStringLiteral("B8FNSA - Jo Smith"), std::nullopt, std::nullopt, false,
        std::nullopt, std::nullopt, std::nullopt);
    deal.appointmentID = QStringLiteral("482910");
    scene.session().desk()->setCurrentDeal(deal);
}

const Add boards({
    // The live showroom: the headline, products and reps of a good day, and today's diary from the
    // stage's CRM with two drives still to give out, at the page's top and at its foot.
    showroom("boards-qld", false),
    showroom("boards-qld-diary", true),
    site("boards-vic", "VIC"),
    // The national board from the stage's month of sales once its bars have grown, at the top and
    // at its products.
    country("boards-ceo", false),
    country("boards-ceo-products", true),

    // The strip as a recorder's seat has it, and as the manager's over a web tool with the car's
    // appointment id.
    { QStringLiteral("boards-strip-recorder"),
        [](Scene& scene) -> QQuickWindow* {
            if (!seatOf(scene, stage::Stage::recorderEmail))
                return nullptr;
            carAtTheDesk(scene);
            return scene.tool(QStringLiteral("iphone"));
        },
        [](Scene& scene) {
            scene.session().desk()->setCurrentDeal(std::nullopt);
            seatOf(scene, stage::Stage::managerEmail);
            scene.tool(QStringLiteral("record"));
        } },
    { QStringLiteral("boards-web-tool"),
        [](Scene& scene) -> QQuickWindow* {
            carAtTheDesk(scene);
            QQuickWindow* window = scene.tool(QStringLiteral("championship"));
            QQuickItem* web = nullptr;
            if (!Scene::waitFor([&] {
                    QObject* page = scene.page();
                    web = page ? page->property("web").value<QQuickItem*>() : nullptr;
                    return web && !web->property("loading").toBool() && web->property("loadProgress").toInt() == 100;
                }))
                return nullptr;
            return window;
        },
        [](Scene& scene) {
            scene.session().desk()->setCurrentDeal(std::nullopt);
            scene.tool(QStringLiteral("record"));
        } },
});

} // namespace

} // namespace kestrove::Pictures
