// The recording desk's states: the record panel idle and recording, the customer strip, the car
// card for each way a car is paid for, the failure card, the today panel and the quiet state; then
// the results of visits: the commitments sheet, the needs-a-deal and filed cards, the write-up,
// the bell's losses and the unplaced sheet.

#include "pictures.h"

#include "session_view_model.h"
#include "stage.h"
#include "synthetic_input.h"

#include "audio/customer_bench.h"
#include "audio/desk_record.h"
#include "boards/vas_watch.h"
#include "deal/deal_extras.h"
#include "deal/drive_away.h"
#include "pipeline/queue_status.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QThread>

namespace kestrove::Pictures {

namespace {

// Where every item of `item`'s tree stands and how opaque it is, the record button's pulse left out.
void measure(QQuickItem* item, QList<qreal>& into)
{
    if (item->objectName() == QLatin1String("recordButton"))
        return;
    const QPointF at = item->mapToScene({ 0, 0 });
    into << at.x() << at.y() << item->width() << item->height() << item->opacity() << (item->isVisible() ? 1 : 0);
    for (QQuickItem* child : item->childItems())
        measure(child, into);
}

// The record page once its cards have faded in and sprung to their places: nothing of it moves
// for half a second.
QQuickWindow* record(Scene& scene)
{
    QQuickWindow* window = scene.tool(QStringLiteral("record"));
    QList<qreal> last;
    int unchanged = 0;
    Scene::waitFor(
        [&] {
            QList<qreal> now;
            if (QQuickItem* column = scene.item(QStringLiteral("recordColumn")))
                measure(column, now);
            unchanged = now == last ? unchanged + 1 : 0;
            // A microphone that hears nothing stops the recording.
            if (scene.session().recorder().isRecording())
                scene.microphone().push(test::sineBuffer(960, 48000, 0.4));
            last = now;
            QThread::msleep(20);
            return unchanged >= 25;
        },
        8000);
    return window;
}

// The record page's scroll, at its end (for the cards below the fold) or back at its top.
void scrollRecord(Scene& scene, bool toEnd)
{
    QQuickItem* scroll = scene.item(QStringLiteral("recordScroll"));
    auto* flick = scroll ? scroll->property("contentItem").value<QQuickItem*>() : nullptr;
    if (!flick)
        return;
    const qreal end = flick->property("contentHeight").toReal() - flick->height();
    flick->setProperty("contentY", toEnd ? std::max<qreal>(0, end) : 0);
}

// The record page scrolled to its end.
QQuickWindow* recordEnd(Scene& scene)
{
    QQuickWindow* window = record(scene);
    scrollRecord(scene, true);
    return window;
}

// Every customer off the bench without queueing a visit, and the desk back at rest.
void clearDesk(Scene& scene)
{
    SessionViewModel& session = scene.session();
    CustomerBench* bench = session.desk()->bench();
    const QList<ActiveCustomer> customers = bench->customers();
    for (const ActiveCustomer& customer : customers)
        bench->finish(customer.id);
    DeskState* desk = session.desk();
    desk->setState(AppState::idle());
    desk->setCurrentDeal(std::nullopt);
    desk->setCheckIn(std::nullopt);
    desk->setLiveReference(QString());
    desk->setIsJuggling(false);
    desk->setManualEntry(QString());
    session.build()->setSalesPromise(QString());
    session.readiness()->setSetupProblem(std::nullopt);
    desk->setRecordProblem(std::nullopt);
}

// Starts a customer (none, a typed reference or a walk-up) and waits until the recorder runs for it.
bool start(Scene& scene, const QString& reference, bool isWalkUp)
{
    SessionViewModel& session = scene.session();
    const qsizetype before = session.desk()->bench()->customers().size();
    if (!session.addCustomer(reference, isWalkUp))
        return false;
    return Scene::waitFor([&] {
        return session.desk()->bench()->customers().size() == before + 1 && session.recorder().isRecording();
    });
}

// The stage's customer who arrived today, recorded and checked in on the deal.
bool startWithDeal(Scene& scene)
{
    SessionViewModel& session = scene.session();
    if (!start(scene, stage::Stage::markupReference, false))
        return false;
    return Scene::waitFor([&] { return session.desk()->currentDeal() && session.desk()->checkIn(); });
}

// A deal of the CRM from its raw properties, as the client reads one.
HubSpotDeal deal(const QString& id, const QString& name, const QJsonObject& properties,
    std::optional<QString> hub = QStringLiteral("Northside Brisbane"))
{
    HubSpotDeal deal(id, name, QStringLiteral("Deposit paid"), std::nullopt, false, std::nullopt,
        HubSpotDeal::Vehicle(QStringLiteral("Mazda"), QStringLiteral("CX-5 Maxx Sport"), QStringLiteral("2020"),
            std::nullopt, QUrl(QStringLiteral("https://cars.example.com/cx-5-maxx-sport")), std::move(hub),
            std::nullopt),
        QStringLiteral("482911"));
    deal.extras = DealExtras::read(properties);
    deal.driveAway = DriveAway::from(properties);
    return deal;
}

// The car card over the record page for a deal in hand, paid for as `properties` say.
Screen carCard(const char* name, QJsonObject properties)
{
    return { QLatin1String(name),
        [properties](Scene& scene) {
            scene.session().desk()->setCurrentDeal(
                deal(QStringLiteral("9202"), QStringLiteral("LFCYDJ - Aroha Ngata"), properties));
            return record(scene);
        },
        [](Scene& scene) { scene.session().desk()->setCurrentDeal(std::nullopt); } };
}

const QJsonObject products { { "ewvas_sold", "Yes" }, { "extended_warranty_opted", "Yes" },
    { "extended_warranty_plan_new", "5 year" }, { "extended_warranty_amount", "1299" }, { "tinting_opted", "Yes" },
    { "type_of_tint_be", "Ceramic" }, { "tinting_price", "450" }, { "total_vas_price", "1749" } };

QJsonObject with(QJsonObject base, const QJsonObject& more)
{
    for (auto it = more.begin(); it != more.end(); ++it)
        base.insert(it.key(), it.value());
    return base;
}

// A time of today, the same on every run.
QDateTime today(int hour, int minute)
{
    return QDateTime(QDate::currentDate(), QTime(hour, minute));
}

HubSpotDeal candidate(const char* id, const char* name, const char* stage)
{
    return HubSpotDeal(QLatin1String(id), QLatin1String(name), QLatin1String(stage), std::nullopt, false,
        std::nullopt, std::nullopt, std::nullopt);
}

PendingConfirmation pending(const QDateTime& at, QString reason, std::vector<HubSpotDeal> candidates,
    std::optional<QString> problem = std::nullopt)
{
    PendingConfirmation confirmation;
    confirmation.id = QUuid::createUuid();
    confirmation.recordedAt = at;
    confirmation.reason = std::move(reason);
    confirmation.candidates = std::move(candidates);
    confirmation.problem = std::move(problem);
    return confirmation;
}

const QString longWriteUp = QStringLiteral(
    "Where it stands\n"
    "Jo came back after her drive yesterday and paid a deposit of $500 to hold the white Corolla until "
    "Saturday, when her partner comes in to sign everything.\n"
    "\n"
    "What she wants\n"
    "- Ceramic tint before pickup\n"
    "- Floor mats\n"
    "- A full tank on the day\n"
    "\n"
    "Finance\n"
    "She asked about weekly payments through our lender and wants the figures on five years with $500 "
    "down. Approval is likely; she is salaried and has no other loans.\n"
    "\n"
    "Warranty and cover\n"
    "Three years of warranty was pitched and she is keen; roadside help was mentioned and she said "
    "she already has it through her insurer.\n"
    "\n"
    "Trade-in\n"
    "Her old sedan has a full service history and both keys. We valued it at $4,000 subject to "
    "inspection; she hoped for more but accepted once we walked through the market.\n"
    "\n"
    "Next steps\n"
    "- Call Friday to confirm the signing time\n"
    "- Have the tint booked for Saturday morning\n"
    "- Print the finance figures for her partner\n");

RecentlyFiled filed(const char* id, const char* name, std::optional<QString> narrative,
    std::optional<QString> outcome)
{
    HubSpotDeal deal(QLatin1String(id), QLatin1String(name), QStringLiteral("Deposit paid"), std::nullopt, false,
        std::nullopt,
        HubSpotDeal::Vehicle(QStringLiteral("Toyota"), QStringLiteral("Corolla Ascent Sport"), QStringLiteral("2019"),
            std::nullopt, std::nullopt, QStringLiteral("Northside Brisbane"), std::nullopt),
        std::nullopt);
    SessionSummary summary;
    summary.narrative = std::move(narrative);
    summary.outcome = std::move(outcome);
    return RecentlyFiled(QUuid::createUuid(), std::move(deal), std::move(summary));
}

QQuickWindow* writeUpWindow()
{
    for (QWindow* window : QGuiApplication::allWindows()) {
        auto* quick = qobject_cast<QQuickWindow*>(window);
        if (quick && quick->objectName() == QLatin1String("writeUpSheet"))
            return quick;
    }
    return nullptr;
}

VASWatch::Loss loss(const char* id, VASWatch::Loss::Kind kind, const char* customer, const char* product,
    double price, double margin, std::optional<QString> vehicle)
{
    VASWatch::Loss loss;
    loss.id = QLatin1String(id);
    loss.kind = kind;
    loss.dealID = loss.id.section(u'|', 0, 0);
    loss.reference = QStringLiteral("R4TWPL");
    if (customer)
        loss.customer = QLatin1String(customer);
    loss.vehicle = std::move(vehicle);
    loss.product = QLatin1String(product);
    loss.price = price;
    loss.margin = margin;
    loss.noticed = QDateTime::currentDateTime().addSecs(-2 * 3600);
    return loss;
}

// Where the unplaced rows' recordings are made for the time they show.
QString recordings()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation))
        .filePath(QStringLiteral("kestrove-picture-recordings"));
}

// A recording on disk of `bytes` bytes, so that a row shows its length.
QUrl recording(const QString& name, qsizetype bytes)
{
    QDir().mkpath(recordings());
    const QString path = QDir(recordings()).filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(QByteArray(bytes, '\0'));
    return QUrl::fromLocalFile(path);
}

QueuedSession unplaced(QueuedSession::State state, const QDateTime& at, const QUrl& audio,
    std::optional<QString> detail)
{
    QueuedSession visit;
    visit.id = QUuid::createUuid();
    visit.recordingURL = audio;
    visit.recordedAt = at;
    visit.state = state;
    visit.detail = std::move(detail);
    return visit;
}

const Add desk({
    // The record panel at rest with a reference typed ahead of the customer.
    { QStringLiteral("desk-idle-typed"),
        [](Scene& scene) {
            scene.session().desk()->setManualEntry(QStringLiteral("LFCYDJ"));
            return record(scene);
        },
        clearDesk },

    // Recording a customer with no deal yet: the which-deal box, for one customer and for two.
    { QStringLiteral("desk-which-deal-one"),
        [](Scene& scene) { return start(scene, QString(), false) ? record(scene) : nullptr; }, clearDesk },
    { QStringLiteral("desk-which-deal-two"),
        [](Scene& scene) {
            if (!start(scene, QString(), true) || !start(scene, QString(), false))
                return static_cast<QQuickWindow*>(nullptr);
            return record(scene);
        },
        clearDesk },

    // Recording a customer checked in on their deal: the car card and the strip, with a walk-up
    // parked; then paused; then with a setup problem.
    { QStringLiteral("desk-recording-deal"),
        [](Scene& scene) {
            if (!start(scene, QString(), true) || !startWithDeal(scene))
                return static_cast<QQuickWindow*>(nullptr);
            scene.session().build()->setSalesPromise(QStringLiteral("Full tank and ceramic tint before pickup"));
            return record(scene);
        },
        clearDesk },
    { QStringLiteral("desk-paused"),
        [](Scene& scene) {
            if (!startWithDeal(scene))
                return static_cast<QQuickWindow*>(nullptr);
            scene.session().togglePause();
            return record(scene);
        },
        clearDesk },
    { QStringLiteral("desk-setup-problem"),
        [](Scene& scene) {
            if (!startWithDeal(scene))
                return static_cast<QQuickWindow*>(nullptr);
            scene.session().readiness()->setSetupProblem(
                QStringLiteral("The speech model is still downloading — recordings wait until it is ready."));
            return record(scene);
        },
        clearDesk },
    // Who is at the desk could not be saved, above the setup problem.
    { QStringLiteral("desk-record-not-saved"),
        [](Scene& scene) {
            if (!startWithDeal(scene))
                return static_cast<QQuickWindow*>(nullptr);
            scene.session().desk()->setRecordProblem(DeskRecord::notSaved);
            scene.session().readiness()->setSetupProblem(
                QStringLiteral("The speech model is still downloading — recordings wait until it is ready."));
            return record(scene);
        },
        clearDesk },

    // Five customers: the strip at its limit, without the add control.
    { QStringLiteral("desk-five-customers"),
        [](Scene& scene) {
            const bool started = start(scene, QString(), true) && start(scene, QStringLiteral("lfcydj"), false)
                && start(scene, QString(), false) && start(scene, QStringLiteral("Émile Zola"), false)
                && startWithDeal(scene);
            return started ? record(scene) : nullptr;
        },
        clearDesk },

    // The failure card, with a message long enough to wrap.
    { QStringLiteral("desk-failure"),
        [](Scene& scene) {
            scene.session().desk()->setState(AppState::failed(QStringLiteral(
                "The recording could not be joined: the disk is full, and the last stint was kept as it was "
                "so that nothing of the visit is lost.")));
            return recordEnd(scene);
        },
        [](Scene& scene) {
            scrollRecord(scene, false);
            clearDesk(scene);
        } },

    // The today panel: visits being written, one that did not file, the last one filed.
    { QStringLiteral("desk-today"),
        [](Scene& scene) {
            scene.session().filing()->setQueue({ 2, true, 0, 1 });
            scene.session().filing()->setLastFiledName(QStringLiteral("Aroha Ngata"));
            return recordEnd(scene);
        },
        [](Scene& scene) {
            scrollRecord(scene, false);
            scene.session().filing()->setQueue(QueueStatus { });
            scene.session().filing()->setLastFiledName(std::nullopt);
        } },

    // The today panel with a visit put back to wait, and why.
    { QStringLiteral("desk-today-waiting"),
        [](Scene& scene) {
            scene.session().filing()->setQueue({ 1, false, 0, 0, { QStringLiteral("Not connected to HubSpot") } });
            return recordEnd(scene);
        },
        [](Scene& scene) {
            scrollRecord(scene, false);
            scene.session().filing()->setQueue(QueueStatus { });
        } },

    // The car card for each way the car is paid for.
    carCard("desk-car-in-house",
        with(products,
            { { "payment_mode", "Finance" }, { "finance_type", "In-house" }, { "in_house_finance_status", "Approved" },
                { "selected_lender_name", "Lendro" }, { "loan_amount", "28500" },
                { "selected_repayment_amount", "189" }, { "selected_repayment_frequency", "Weekly" } })),
    carCard("desk-car-own-finance",
        { { "ewvas_sold", "No" }, { "reason_for_not_selling_ewvas", "Has cover through the lender" },
            { "payment_mode", "BYO Finance" }, { "byo_lender", "Harbour Credit Union" },
            { "customer_finance_status", "Pre-approved" }, { "loan_amount", "25000" } }),
    carCard("desk-car-cash", with(products, { { "payment_mode", "Cash" } })),

    // The commitments sheet with the build's lines and "Sold" chosen, and without any.
    { QStringLiteral("desk-commitments-build"),
        [](Scene& scene) {
            Commitments commitments;
            commitments.id = QUuid::createUuid();
            commitments.promise = QStringLiteral("Full tank, ceramic tint and mats before pickup on Saturday");
            commitments.lines = { QuoteLine(QStringLiteral("Trade-in"), 4000, true),
                QuoteLine(QStringLiteral("Discount"), 500, true), QuoteLine(QStringLiteral("Deposit"), 500, false) };
            commitments.fromTheBuild = { QuoteLine(QStringLiteral("Road Pack"), 1490, false),
                QuoteLine(QStringLiteral("Warranty"), 1299, false), QuoteLine(QStringLiteral("Plates"), 95, false) };
            commitments.outcome = QueuedSession::Outcome::sold;
            scene.session().build()->setConfirming(commitments);
            return scene.sheet(QStringLiteral("commitmentsSheet"));
        },
        [](Scene& scene) { scene.session().build()->setConfirming(std::nullopt); } },
    { QStringLiteral("desk-commitments-plain"),
        [](Scene& scene) {
            Commitments commitments;
            commitments.id = QUuid::createUuid();
            commitments.lines = { QuoteLine(QStringLiteral("Trade-in"), 0, true),
                QuoteLine(QStringLiteral("Discount"), 0, true) };
            scene.session().build()->setConfirming(commitments);
            return scene.sheet(QStringLiteral("commitmentsSheet"));
        },
        [](Scene& scene) { scene.session().build()->setConfirming(std::nullopt); } },

    // Needs-a-deal cards: with candidates, without, and after a typed reference matched nothing.
    { QStringLiteral("desk-confirm-cards"),
        [](Scene& scene) {
            scene.session().filing()->setConfirmations({
                pending(today(10, 42), QStringLiteral("Two deals match what was said"),
                    { candidate("9003", "R4TWPL - Aroha Ngata", "Test drive booked"),
                        candidate("9004", "M2HDKC - <i>Chloe</i> Tran", "Checked in") }),
                pending(today(9, 15), QStringLiteral("No deal reference was heard"), { }),
                pending(QDateTime(QDate::currentDate().addDays(-1), QTime(16, 5)),
                    QStringLiteral("The reference heard matches no deal"), { },
                    QStringLiteral("No deal in HubSpot matches ZZZ999")),
            });
            return recordEnd(scene);
        },
        [](Scene& scene) {
            scrollRecord(scene, false);
            scene.session().filing()->setConfirmations({ });
        } },

    // Filed cards: with a write-up and an outcome, and without either.
    { QStringLiteral("desk-filed-cards"),
        [](Scene& scene) {
            scene.session().filing()->setFiledToday(2);
            scene.session().filing()->setRecentlyFiled({
                filed("9001", "B8FNSA - Jo Smith", longWriteUp, QStringLiteral("Sold")),
                filed("9005", "Z9VBNE - <b>Dev</b> Patel", std::nullopt, std::nullopt),
            });
            return recordEnd(scene);
        },
        [](Scene& scene) {
            scrollRecord(scene, false);
            scene.session().filing()->setRecentlyFiled({ });
            scene.session().filing()->setFiledToday(0);
        } },

    // The write-up sheet of a filed visit, with a long write-up.
    { QStringLiteral("desk-write-up"),
        [](Scene& scene) {
            scene.session().filing()->setRecentlyFiled(
                { filed("9001", "B8FNSA - Jo Smith", longWriteUp, QStringLiteral("Sold")) });
            record(scene);
            QQuickItem* card = nullptr;
            if (!Scene::waitFor([&] {
                    QQuickItem* slot = scene.item(QStringLiteral("filedCard"));
                    card = slot ? slot->property("item").value<QQuickItem*>() : nullptr;
                    return card != nullptr;
                }))
                return static_cast<QQuickWindow*>(nullptr);
            card->setProperty("reading", true);
            QQuickWindow* sheet = nullptr;
            Scene::waitFor([&] {
                sheet = writeUpWindow();
                return sheet && sheet->isExposed();
            });
            return sheet;
        },
        [](Scene& scene) {
            if (QQuickItem* slot = scene.item(QStringLiteral("filedCard"))) {
                if (auto* card = slot->property("item").value<QQuickItem*>())
                    card->setProperty("reading", false);
            }
            scene.session().filing()->setRecentlyFiled({ });
        } },

    // The bell's losses: a whole deal cancelled and a product taken off.
    { QStringLiteral("desk-losses"),
        [](Scene& scene) {
            scene.session().pay()->setVasLosses({
                loss("9003|cancelled", VASWatch::Loss::Kind::wholeDeal, "Aroha Ngata", "the car and 2 products",
                    33990, 2150, QStringLiteral("2020 Mazda CX-5 Maxx Sport")),
                loss("9004|Paint protection", VASWatch::Loss::Kind::product, nullptr, "Paint protection", 1290,
                    840, std::nullopt),
            });
            scene.contentView()->setProperty("showingLosses", true);
            return record(scene);
        },
        [](Scene& scene) {
            scene.contentView()->setProperty("showingLosses", false);
            scene.session().pay()->setVasLosses({ });
        } },

    // The unplaced sheet: empty, then with a visit that needs a deal and one that failed.
    { QStringLiteral("desk-unplaced-empty"),
        [](Scene& scene) {
            scene.session().filing()->setShowingUnplaced(true);
            return scene.sheet(QStringLiteral("unplacedSheet"));
        },
        [](Scene& scene) { scene.session().filing()->setShowingUnplaced(false); } },
    { QStringLiteral("desk-unplaced-rows"),
        [](Scene& scene) {
            scene.session().filing()->setShowingUnplaced(true);
            QQuickWindow* sheet = scene.sheet(QStringLiteral("unplacedSheet"));
            // After the sheet's own load, which finds nothing in the stage's queue.
            scene.session().filing()->setUnplaced({
                unplaced(QueuedSession::State::needsConfirmation, today(11, 20),
                    recording(QStringLiteral("waiting.m4a"), 1500000), QStringLiteral("No deal reference was heard")),
                unplaced(QueuedSession::State::failed, today(9, 5), recording(QStringLiteral("failed.m4a"), 336000),
                    QStringLiteral("Couldn't reach HubSpot: the connection was reset while the transcript was being "
                                   "uploaded, three times in a row. It will not be tried again by itself.")),
            });
            scene.session().filing()->setUnplacedProblem(QStringLiteral("No deal in HubSpot matches QQQ111"));
            return sheet;
        },
        [](Scene& scene) {
            scene.session().filing()->setShowingUnplaced(false);
            scene.session().filing()->setUnplaced({ });
            scene.session().filing()->setUnplacedProblem(std::nullopt);
            QDir(recordings()).removeRecursively();
        } },
});

} // namespace

} // namespace kestrove::Pictures
