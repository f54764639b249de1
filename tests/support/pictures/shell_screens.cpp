// The window's own states: the sign-in card, the main window's pages and sheets, the header's
// status forms and the bell, the engine set-up banner, the update card and dialog, and a recording
// at the desk.

#include "pictures.h"

#include "google_sign_in.h"
#include "kestrove_app.h"
#include "session_view_model.h"
#include "setup_banner.h"
#include "stage.h"
#include "update_check.h"
#include "synthetic_input.h"

#include "boards/vas_watch.h"
#include "pipeline/queue_status.h"

#include <QQuickItem>
#include <QQuickWindow>

#include <QCoro/QCoroTask>

namespace kestrove::Pictures {

namespace {

GoogleSignIn* googleSignIn(Scene& scene)
{
    return scene.window()->findChild<GoogleSignIn*>();
}

// A tool page, and back to the record page after.
Screen page(const char* name, const char* tool)
{
    return { QLatin1String(name), [tool](Scene& scene) { return scene.tool(QLatin1String(tool)); },
        [](Scene& scene) { scene.tool(QStringLiteral("record")); } };
}

// A sheet of the main window, shown by `open` and closed by `close`.
Screen sheet(const char* name, const char* sheetName, std::function<void(Scene&)> open,
    std::function<void(Scene&)> close)
{
    return { QLatin1String(name),
        [sheetName, open](Scene& scene) {
            open(scene);
            return scene.sheet(QLatin1String(sheetName));
        },
        std::move(close) };
}

// The header's queue pill in one form, over the record page.
Screen queue(const char* name, QueueStatus status)
{
    return { QLatin1String(name),
        [status](Scene& scene) {
            scene.session().filing()->setQueue(status);
            return scene.tool(QStringLiteral("record"));
        },
        [](Scene& scene) { scene.session().filing()->setQueue(QueueStatus { }); } };
}

VASWatch::Loss loss(const char* id, const char* customer, const char* product, double price, double margin)
{
    VASWatch::Loss loss;
    loss.id = QLatin1String(id);
    loss.dealID = loss.id.section(u'|', 0, 0);
    loss.reference = QStringLiteral("B8FNSA");
    loss.customer = QLatin1String(customer);
    loss.vehicle = QStringLiteral("2019 Toyota Corolla Ascent Sport");
    loss.product = QLatin1String(product);
    loss.price = price;
    loss.margin = margin;
    loss.noticed = QDateTime::currentDateTime().addSecs(-2 * 3600);
    return loss;
}

// The two losses the bell stands for (a badge "2"), the second with markup in the customer's name.
std::vector<VASWatch::Loss> losses()
{
    return { loss("9001|Tint", "Priya Shah", "Tint", 495, 310),
        loss("9002|Paint protection", "<b>Jo</b> Smith", "Paint protection", 1290, 840) };
}

// The bell shows, with its popover open or not.
void ring(Scene& scene, bool open)
{
    scene.session().pay()->setVasLosses(losses());
    scene.contentView()->setProperty("showingLosses", open);
}

void unring(Scene& scene)
{
    scene.contentView()->setProperty("showingLosses", false);
    scene.session().pay()->setVasLosses({ });
}

// The engine set-up banner's model, placed by the window.
SetupBannerModel* banner(Scene& scene)
{
    QObject* item = scene.object(QStringLiteral("setupBanner"));
    return item ? qobject_cast<SetupBannerModel*>(item->property("model").value<QObject*>()) : nullptr;
}

// The banner at one stage of the engine's set-up, over the record page.
Screen setup(const char* name, LocalRuntime::Stage stage)
{
    return { QLatin1String(name),
        [stage](Scene& scene) -> QQuickWindow* {
            SetupBannerModel* model = banner(scene);
            if (!model)
                return nullptr;
            model->pin(stage);
            return scene.tool(QStringLiteral("record"));
        },
        [](Scene& scene) {
            if (SetupBannerModel* model = banner(scene))
                model->pin(std::nullopt);
        } };
}

// The dialog of the rep's own update check at one step.
Screen check(const char* name, UpdateCheck::Step step, int percent = 0, const QString& problem = { })
{
    return sheet(
        name, "updateCheckDialog",
        [=](Scene& scene) { scene.app().updateCheck()->show(step, percent, problem); },
        [](Scene& scene) { scene.app().updateCheck()->dismiss(); });
}

// A second of the sine the synthetic microphone hears, so the level bars move.
void speak(Scene& scene)
{
    scene.microphone().push(test::sineBuffer(48000, 48000, 0.4));
}

const Add shell({
    // Signed out: the card ready, waiting for the browser, and after a long problem.
    { QStringLiteral("sign-in"), [](Scene& scene) { return scene.window(); }, { }, Screen::When::signedOut },
    { QStringLiteral("sign-in-waiting"),
        [](Scene& scene) {
            googleSignIn(scene)->start();
            return scene.window();
        },
        [](Scene& scene) { googleSignIn(scene)->cancel(); }, Screen::When::signedOut },
    { QStringLiteral("sign-in-problem"),
        [](Scene& scene) {
            GoogleSignIn* google = googleSignIn(scene);
            google->start();
            QCoro::waitFor(google->cameBack(std::nullopt,
                QStringLiteral("the browser closed before the workspace answered, and the sign-in was left "
                               "waiting for a link that never came back to this computer.")));
            return scene.window();
        },
        [](Scene& scene) {
            GoogleSignIn* google = googleSignIn(scene);
            google->start();
            google->cancel();
        },
        Screen::When::signedOut },

    // The pages of the tools.
    page("record", "record"),
    page("dashboard", "dashboard"),
    page("build", "deal"),
    page("aged-stock", "aged"),
    page("championship", "championship"),
    page("manager", "manager"),
    page("iphone", "iphone"),
    { QStringLiteral("iphone-forest"),
        [](Scene& scene) {
            scene.session().settings()->setAccent(Style::Accent::forest);
            return scene.tool(QStringLiteral("iphone"));
        },
        [](Scene& scene) {
            scene.session().settings()->setAccent(Style::Accent::kestrove);
            scene.tool(QStringLiteral("record"));
        } },
    page("more", "more"),

    // The builder under the record page and on its own page, with the demo deal.
    { QStringLiteral("build-deal"),
        [](Scene& scene) {
            QCoro::waitFor(scene.session().loadBuilderDeal(stage::Stage::demoReference, false));
            return scene.tool(QStringLiteral("deal"));
        },
        [](Scene& scene) { scene.tool(QStringLiteral("record")); } },

    // The sheets.
    sheet(
        "settings", "settingsSheet", [](Scene& scene) { scene.contentView()->setProperty("showingSettings", true); },
        [](Scene& scene) { scene.contentView()->setProperty("showingSettings", false); }),
    sheet(
        "commitments", "commitmentsSheet",
        [](Scene& scene) {
            Commitments commitments;
            commitments.id = QUuid::createUuid();
            commitments.promise = QStringLiteral("Tint and mats before Saturday");
            scene.session().build()->setConfirming(commitments);
        },
        [](Scene& scene) { scene.session().build()->setConfirming(std::nullopt); }),
    sheet(
        "unplaced", "unplacedSheet", [](Scene& scene) { scene.session().filing()->setShowingUnplaced(true); },
        [](Scene& scene) { scene.session().filing()->setShowingUnplaced(false); }),
    sheet(
        "drilldown", "drilldownSheet",
        [](Scene& scene) {
            Drilldown drilldown;
            drilldown.id = QUuid::createUuid();
            drilldown.title = QStringLiteral("Sold this month");
            scene.session().pay()->setDrilldown(drilldown);
        },
        [](Scene& scene) { scene.session().pay()->setDrilldown(std::nullopt); }),

    // The header's queue pill in each form, and the bell with its popover.
    queue("header-waiting", { 1, false, 0, 0 }),
    queue("header-working", { 2, true, 0, 0 }),
    queue("header-needs-deal", { 0, false, 1, 0 }),
    queue("header-failed", { 0, false, 1, 1 }),
    { QStringLiteral("header-losses"),
        [](Scene& scene) {
            ring(scene, true);
            return scene.tool(QStringLiteral("record"));
        },
        unring },
    // The readiness form beside the bell with its badge, and one loss: the bell alone.
    { QStringLiteral("shell-header-ready-bell"),
        [](Scene& scene) {
            ring(scene, false);
            return scene.tool(QStringLiteral("record"));
        },
        unring },
    { QStringLiteral("shell-header-one-loss"),
        [](Scene& scene) {
            scene.session().pay()->setVasLosses({ losses().front() });
            return scene.tool(QStringLiteral("record"));
        },
        unring },

    // The engine set-up banner at each stage that shows it.
    setup("shell-banner-engine", LocalRuntime::Stage::fetchingEngine(0.427)),
    setup("shell-banner-model", LocalRuntime::Stage::fetchingBrain(0.999)),
    setup("shell-banner-failed",
        LocalRuntime::Stage::failed(QStringLiteral("“kestrove-engine.tar.zst” could not be written: No space "
                                                   "left on device. Free some room on this computer, then try again."))),

    // The update card over the record page, and the rep's own check.
    { QStringLiteral("update-card"),
        [](Scene& scene) {
            scene.app().quiet()->setWaiting(QStringLiteral("update"));
            return scene.tool(QStringLiteral("record"));
        },
        [](Scene& scene) { scene.app().quiet()->setWaiting(QString()); } },
    sheet(
        "update-check", "updateCheckDialog", [](Scene& scene) { scene.app().checkForUpdates(); },
        [](Scene& scene) { scene.app().updateCheck()->dismiss(); }),
    check("shell-update-checking", UpdateCheck::Step::checking),
    check("shell-update-installing", UpdateCheck::Step::installing, 63),
    check("shell-update-up-to-date", UpdateCheck::Step::upToDate),
    check("shell-update-installed", UpdateCheck::Step::installed),
    check("shell-update-failed", UpdateCheck::Step::failed, 0,
        QStringLiteral("The update needs more permissions than this version has, so it was not installed. "
                       "Install it from your software manager.")),

    // A customer checked in by the deal reference typed (the one whose name holds markup) and
    // being recorded, then paused; last, since the customer stays at the desk.
    { QStringLiteral("record-recording"),
        [](Scene& scene) {
            SessionViewModel& session = scene.session();
            if (!session.recorder().isRecording()) {
                session.desk()->setManualEntry(stage::Stage::markupReference);
                session.toggleRecording();
            }
            if (!Scene::waitFor([&] { return session.recorder().isRecording() && session.desk()->currentDeal(); }))
                return static_cast<QQuickWindow*>(nullptr);
            speak(scene);
            return scene.tool(QStringLiteral("record"));
        } },
    { QStringLiteral("record-paused"),
        [](Scene& scene) {
            SessionViewModel& session = scene.session();
            if (!session.desk()->isPaused())
                session.togglePause();
            return scene.tool(QStringLiteral("record"));
        } },
    // The paused form with the bell's popover open, then recording again beside the bell.
    { QStringLiteral("shell-header-paused-bell"),
        [](Scene& scene) {
            ring(scene, true);
            return scene.tool(QStringLiteral("record"));
        },
        unring },
    { QStringLiteral("shell-header-recording-bell"),
        [](Scene& scene) {
            SessionViewModel& session = scene.session();
            if (session.desk()->isPaused())
                session.togglePause();
            if (!Scene::waitFor([&] { return session.recorder().isRecording(); }))
                return static_cast<QQuickWindow*>(nullptr);
            ring(scene, false);
            speak(scene);
            return scene.tool(QStringLiteral("record"));
        },
        unring },
});

} // namespace

} // namespace kestrove::Pictures
