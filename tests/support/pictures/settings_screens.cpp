// The settings window and the seats sheet: every pane for the workspace's owner, the three panes
// of a plain seat, the engine at each stage of its set-up, the rep picker's faces, and the seats
// sheet with its roster and its adding.

#include "pictures.h"

#include "session_view_model.h"
#include "settings_view.h"
#include "stage.h"

#include <QQuickItem>
#include <QQuickWindow>

namespace kestrove::Pictures {

namespace {

// The signed-in seat of the pictures.
const QString& seat()
{
    return stage::Stage::managerEmail;
}

QQuickWindow* settingsSheet(Scene& scene)
{
    return scene.sheet(QStringLiteral("settingsSheet"));
}

// The settings window's screen: the item that holds the window's state.
QQuickItem* settingsView(QQuickItem* root)
{
    if (!root)
        return nullptr;
    if (root->property("showingSeats").isValid())
        return root;
    for (QQuickItem* child : root->childItems()) {
        if (QQuickItem* found = settingsView(child))
            return found;
    }
    return nullptr;
}

QObject* model(QQuickItem* view)
{
    return view ? view->property("model").value<QObject*>() : nullptr;
}

// The settings window on `pane`, for a seat with these rights, once the team has been read.
QQuickItem* openSettings(Scene& scene, const QString& pane, bool manages, bool owns)
{
    scene.stage().backend().setRights(seat(), manages, owns);
    scene.contentView()->setProperty("showingSettings", true);
    QQuickWindow* sheet = nullptr;
    QQuickItem* view = nullptr;
    Scene::waitFor([&] {
        sheet = settingsSheet(scene);
        view = sheet ? settingsView(sheet->contentItem()) : nullptr;
        return view != nullptr;
    });
    QObject* vm = model(view);
    if (!vm)
        return nullptr;
    Scene::waitFor([&] { return vm->property("panes").toStringList().contains(pane); }, 10000);
    vm->setProperty("pane", pane);
    return view;
}

void closeSettings(Scene& scene)
{
    scene.contentView()->setProperty("showingSettings", false);
    scene.stage().backend().setRights(seat(), true, false);
}

Screen pane(const char* name, const char* paneName, bool manages, bool owns)
{
    return { QLatin1String(name),
        [=](Scene& scene) {
            return openSettings(scene, QLatin1String(paneName), manages, owns) ? settingsSheet(scene) : nullptr;
        },
        closeSettings };
}

SettingsModel* settingsModel(Scene& scene)
{
    QQuickWindow* sheet = settingsSheet(scene);
    return qobject_cast<SettingsModel*>(model(sheet ? settingsView(sheet->contentItem()) : nullptr));
}

// The owner's Status pane with the engine at `stage` of its set-up.
Screen status(const char* name, LocalRuntime::Stage stage, bool loading = false)
{
    return { QLatin1String(name),
        [=](Scene& scene) -> QQuickWindow* {
            if (!openSettings(scene, QStringLiteral("Status"), true, true))
                return nullptr;
            SettingsModel* vm = settingsModel(scene);
            if (!vm)
                return nullptr;
            vm->pin(stage);
            return settingsSheet(scene);
        },
        [](Scene& scene) {
            if (SettingsModel* vm = settingsModel(scene))
                vm->pin(std::nullopt);
            closeSettings(scene);
        },
        Screen::When::signedIn, loading };
}

// The seats sheet over the settings, once its roster is in; `adjust` puts its adding into a state.
Screen seats(const char* name, bool owns, std::function<void(Scene&, QObject*)> adjust = { },
    std::function<void(Scene&)> undo = { })
{
    return { QLatin1String(name),
        [=](Scene& scene) -> QQuickWindow* {
            QQuickItem* view = openSettings(scene, QStringLiteral("Team"), true, owns);
            if (!view)
                return nullptr;
            view->setProperty("showingSeats", true);
            QQuickWindow* sheet = view->findChild<QQuickWindow*>(QStringLiteral("seatsSheet"));
            if (!sheet || !Scene::waitFor([&] { return sheet->isExposed(); }))
                return nullptr;
            QQuickItem* content = sheet ? within(sheet->contentItem(), QStringLiteral("seatsContent")) : nullptr;
            QObject* seats = content ? content->property("model").value<QObject*>() : nullptr;
            if (!seats || !Scene::waitFor([&] { return !seats->property("rows").toList().isEmpty(); }))
                return nullptr;
            if (adjust)
                adjust(scene, seats);
            return sheet;
        },
        [=](Scene& scene) {
            if (QQuickItem* view = settingsView(settingsSheet(scene) ? settingsSheet(scene)->contentItem() : nullptr))
                view->setProperty("showingSeats", false);
            if (undo)
                undo(scene);
            closeSettings(scene);
        } };
}

// Several at once, with the first two people ticked.
void tickTwo(QObject* seats)
{
    seats->setProperty("several", true);
    const QVariantList listed = seats->property("listedRows").toList();
    for (int i = 0; i < listed.size() && i < 2; ++i)
        QMetaObject::invokeMethod(seats, "tick", Q_ARG(QString, listed[i].toMap().value("key").toString()));
}

bool settled(QObject* seats)
{
    return Scene::waitFor([&] { return !seats->property("busy").toBool(); });
}

std::vector<SalesPerson>& keptPeople()
{
    static std::vector<SalesPerson> kept;
    return kept;
}

// The rep picker of the Account pane.
QQuickItem* picker(Scene& scene)
{
    QQuickItem* view = openSettings(scene, QStringLiteral("Account"), true, false);
    QQuickItem* found = nullptr;
    Scene::waitFor([&] { return (found = within(view, QStringLiteral("repPicker"))) != nullptr; });
    return found;
}

const Add settings({
    // The three panes of a plain seat. First: a seat the backend no longer lets manage keeps
    // whether it owned the workspace as it last knew it.
    pane("settings-plain-general", "General", false, false),
    pane("settings-plain-account", "Account", false, false),
    pane("settings-plain-status", "Status", false, false),
    // Every pane for the workspace's owner, who may manage seats.
    pane("settings-owner-general", "General", true, true),
    pane("settings-owner-account", "Account", true, true),
    pane("settings-owner-status", "Status", true, true),
    pane("settings-owner-hubspot", "HubSpot", true, true),
    pane("settings-owner-team", "Team", true, true),
    // The Status pane while the model downloads, while the engine starts, and after a long failure.
    status("settings-owner-status-downloading", LocalRuntime::Stage::fetchingBrain(0.427)),
    status("settings-owner-status-starting", LocalRuntime::Stage::starting(), true),
    status("settings-owner-status-failed",
        LocalRuntime::Stage::failed(QStringLiteral("“kestrove-model.bin” could not be written: No space left on "
                                                   "device. Free some room on this computer, then try again."))),

    // The rep picker: the chosen rep, the list searched, and the fallback without the team.
    { QStringLiteral("settings-picker-chosen"),
        [](Scene& scene) { return picker(scene) ? settingsSheet(scene) : nullptr; }, closeSettings },
    { QStringLiteral("settings-picker-list"),
        [](Scene& scene) -> QQuickWindow* {
            QQuickItem* shown = picker(scene);
            QObject* rules = shown ? shown->property("model").value<QObject*>() : nullptr;
            if (!rules)
                return nullptr;
            QMetaObject::invokeMethod(within(shown, QStringLiteral("chosen")), "clicked");
            rules->setProperty("query", QStringLiteral("a"));
            return settingsSheet(scene);
        },
        closeSettings },
    { QStringLiteral("settings-picker-fallback"),
        [](Scene& scene) -> QQuickWindow* {
            keptPeople() = scene.session().readiness()->salesPeople();
            scene.session().readiness()->setSalesPeople({ });
            scene.session().readiness()->setSalesPeopleProblem(QStringLiteral("No sales people found."));
            return picker(scene) ? settingsSheet(scene) : nullptr;
        },
        [](Scene& scene) {
            closeSettings(scene);
            scene.session().readiness()->setSalesPeopleProblem(std::nullopt);
            scene.session().readiness()->setSalesPeople(keptPeople());
        } },

    // The seats sheet for the owner (with the plan menus) and for a manager.
    seats("settings-seats-owner", true),
    seats("settings-seats-manager", false),
    // Adding one at a time, several at once with two ticked, and by hand.
    seats("settings-seats-one", true,
        [](Scene&, QObject* seats) { seats->setProperty("search", QStringLiteral("si")); }),
    seats("settings-seats-several", true,
        [](Scene&, QObject* seats) {
            tickTwo(seats);
        },
        [](Scene&) { }),
    // By hand: one added, after a batch of two.
    seats("settings-seats-added", true,
        [](Scene&, QObject* seats) {
            tickTwo(seats);
            QMetaObject::invokeMethod(seats, "addMany");
            settled(seats);
            seats->setProperty("byHand", true);
            seats->setProperty("name", QStringLiteral("Jo Park"));
            seats->setProperty("email", QStringLiteral("jo.park@northside.example"));
            QMetaObject::invokeMethod(seats, "add");
            settled(seats);
        },
        [](Scene& scene) {
            for (const char* email : { "jo.park@northside.example", "mia@northside.example", "luke@northside.example",
                     "ava@northside.example" })
                scene.stage().backend().removeSeat(QLatin1String(email));
        }),
});

} // namespace

} // namespace kestrove::Pictures
