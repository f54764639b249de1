#include "pictures.h"

#include "accessible_tree.h"
#include "app_modules.h"
#include "boards_state.h"
#include "build_state.h"
#include "floor_state.h"
#include "kestrove_app.h"
#include "links.h"
#include "motion.h"
#include "pay_state.h"
#include "readiness_state.h"
#include "session_view_model.h"
#include "stage.h"
#include "synthetic_input.h"
#include "wait_until.h"

#include "accounts/keychain.h"
#include "accounts/seat_session.h"
#include "intelligence/local_runtime.h"
#include "support/data_root.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QSet>
#include <QSettings>
#include <QStyleHints>
#include <QTemporaryDir>

#include <QCoro/QCoroTask>

#include <algorithm>
#include <memory>

namespace kestrove::Pictures {

namespace {

std::vector<Screen>& registry()
{
    static std::vector<Screen> added;
    return added;
}

// Every object of the item tree under `item` and the objects they hold (animations, behaviours,
// transitions, popups), each once.
void visitAll(QObject* object, QSet<QObject*>& seen, const std::function<void(QObject*)>& visit)
{
    if (!object || seen.contains(object))
        return;
    seen.insert(object);
    visit(object);
    // The embedded browser's own objects are built without the type information the sanitizers
    // check calls against; its loading is the page's, not the window's.
    if (object->inherits("QQuickWebEngineView"))
        return;
    for (QObject* child : object->children())
        visitAll(child, seen, visit);
    if (auto* item = qobject_cast<QQuickItem*>(object)) {
        for (QQuickItem* child : item->childItems())
            visitAll(child, seen, visit);
    }
}

QString describe(const QObject* object)
{
    return QStringLiteral("%1 \"%2\"").arg(QLatin1String(object->metaObject()->className()), object->objectName());
}

void collect(QQuickItem* item, Shot& shot)
{
    if (!item || !item->isVisible())
        return;
    if (!item->objectName().isEmpty() && !shot.items.contains(item->objectName()))
        shot.items.insert(item->objectName(), item->mapRectToScene(QRectF(0, 0, item->width(), item->height())));
    std::vector<Text>& texts = shot.texts;
    if (item->inherits("QQuickText") || item->inherits("QQuickTextEdit") || item->inherits("QQuickTextInput")) {
        // A text input has no format: it shows what it holds literally.
        const QVariant format = item->property("textFormat");
        texts.push_back({ item->property("text").toString(), format.isValid() ? format.toInt() : 0,
            QStringLiteral("%1 \"%2\"").arg(QLatin1String(item->metaObject()->className()), item->objectName()) });
    }
    // A web page's texts are the site's own, drawn by the embedded browser's items (built
    // without the type information the sanitizers check calls against).
    if (item->inherits("QQuickWebEngineView"))
        return;
    for (QQuickItem* child : item->childItems())
        collect(child, shot);
}

class RunningScene : public Scene {
public:
    QQuickWindow* window() const override { return window_; }
    KestroveApp& app() const override { return *app_; }
    stage::Stage& stage() const override { return *stage_; }
    SessionViewModel& session() const override { return *app_->session(); }
    test::SyntheticInput& microphone() const override { return *microphone_; }

    QQuickWindow* window_ = nullptr;
    KestroveApp* app_ = nullptr;
    stage::Stage* stage_ = nullptr;
    test::SyntheticInput* microphone_ = nullptr;
};

} // namespace

QQuickItem* Scene::contentView() const
{
    return item(QStringLiteral("contentView"));
}

QQuickItem* Scene::item(const QString& name) const
{
    return qobject_cast<QQuickItem*>(object(name));
}

QObject* Scene::object(const QString& name) const
{
    // Items made by loaders are not always QObject children of the window: walk the item tree too.
    std::function<QObject*(QQuickItem*)> walk = [&](QQuickItem* item) -> QObject* {
        if (!item)
            return nullptr;
        if (item->objectName() == name)
            return item;
        if (QObject* child = item->findChild<QObject*>(name, Qt::FindDirectChildrenOnly))
            return child;
        for (QQuickItem* child : item->childItems()) {
            if (QObject* found = walk(child))
                return found;
        }
        return nullptr;
    };
    if (QObject* found = window()->findChild<QObject*>(name))
        return found;
    return walk(window()->contentItem());
}

QQuickWindow* Scene::tool(const QString& raw) const
{
    QQuickItem* content = contentView();
    if (!content)
        return nullptr;
    content->setProperty("tool", raw);
    return window();
}

QQuickItem* Scene::page() const
{
    QQuickItem* loader = within(contentView(), QStringLiteral("page"));
    return loader ? loader->property("item").value<QQuickItem*>() : nullptr;
}

QQuickWindow* Scene::sheet(const QString& name) const
{
    for (QQuickWindow* candidate : window()->findChildren<QQuickWindow*>()) {
        if (candidate->objectName() == name)
            return waitFor([candidate] { return candidate->isExposed(); }) ? candidate : nullptr;
    }
    return nullptr;
}

QQuickItem* within(QQuickItem* root, const QString& name)
{
    if (!root)
        return nullptr;
    for (QQuickItem* child : root->childItems()) {
        if (child->objectName() == name)
            return child;
        if (QQuickItem* found = within(child, name))
            return found;
    }
    return nullptr;
}

bool Scene::waitFor(const std::function<bool()>& done, int milliseconds)
{
    return test::waitUntil(done, std::chrono::milliseconds(milliseconds));
}

QStringList unsettled(QQuickWindow* window, SessionViewModel* session, bool loadingShown)
{
    // Qt Quick's value for an image or a loader loading.
    constexpr int loadingStatus = 2;
    QStringList found;
    QSet<QObject*> seen;
    visitAll(window ? window->contentItem() : nullptr, seen, [&](QObject* object) {
        if (object->inherits("QQuickAbstractAnimation")) {
            // A pulse that loops for ever is part of the state; a group's members report through it.
            if (object->property("running").toBool() && !object->property("paused").toBool()
                && object->property("loops").toInt() >= 0)
                found << QStringLiteral("animation ") + describe(object);
        } else if (object->inherits("QQuickTransition")) {
            if (object->property("running").toBool())
                found << QStringLiteral("transition ") + describe(object);
        } else if (object->inherits("QQuickBehavior")) {
            // A Behavior's animation reports nothing of its own: its property is still on its way.
            const QVariant target = object->property("targetValue");
            const QQmlProperty property = object->property("targetProperty").value<QQmlProperty>();
            // On a hidden item (a stopped spinner's fade) nothing is drawn, and an animator there
            // does not run to its end.
            const auto* item = qobject_cast<const QQuickItem*>(property.object());
            if ((!item || item->isVisible()) && object->property("enabled").toBool() && target.isValid() && property.isValid()
                && property.read() != target)
                found << QStringLiteral("behavior on %1 of %2").arg(property.name(), describe(property.object()));
        } else if (object->inherits("QQuickImageBase") || object->inherits("QQuickLoader")) {
            if (object->property("status").toInt() == loadingStatus)
                found << QStringLiteral("loading ") + describe(object);
        }
    });
    if (session && !loadingShown) {
        const struct {
            const char* name;
            bool loading;
        } reads[] = { { "readiness", session->readiness()->isCheckingReadiness() },
            { "builder", session->build()->builderLoading() }, { "value-added board", session->boards()->vasLoading() },
            { "national board", session->boards()->executiveLoading() },
            { "diary", session->boards()->floorLoading() }, { "pay", session->pay()->payLoading() },
            { "follow-ups", session->floor()->followUpsLoading() },
            { "floor", session->floor()->waitingLoading() }, { "day", session->floor()->dayLoading() } };
        for (const auto& read : reads) {
            if (read.loading)
                found << QStringLiteral("reading the ") + QLatin1String(read.name);
        }
    }
    return found;
}

Add::Add(std::vector<Screen> screens)
{
    for (Screen& screen : screens)
        registry().push_back(std::move(screen));
}

std::vector<Screen> screens()
{
    return registry();
}

std::vector<Shot> render(const QString& folder, QString* error, const QStringList& only, const Visitor& visitor)
{
    std::vector<Shot> shots;
    const auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return shots;
    };
    if (!folder.isEmpty() && !QDir().mkpath(folder))
        return fail(QStringLiteral("cannot create %1").arg(folder));

    // Every repeating effect (a pulse, a breath, a turning placeholder) is drawn at its start.
    Motion::shared()->setHeld(true);
    // A text cursor is drawn steady, not caught on or off in its blink.
    const int flashTime = QGuiApplication::styleHints()->cursorFlashTime();
    QGuiApplication::styleHints()->setCursorFlashTime(0);
    const auto release = qScopeGuard([flashTime] {
        Motion::shared()->setHeld(false);
        QGuiApplication::styleHints()->setCursorFlashTime(flashTime);
    });

    // A home of its own: nothing of the user's is read or written, and no browser opens.
    QTemporaryDir home;
    DataRoot::setPath(home.filePath(QStringLiteral("data")));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.filePath(QStringLiteral("settings")));
    const Links::Opener browser = Links::setOpener([](const QUrl&) { return true; });
    std::unique_ptr<stage::Stage> theStage;
    try {
        theStage = std::make_unique<stage::Stage>(
            stage::Stage::Options { home.filePath(QStringLiteral("stage")), DataRoot::path() });
    } catch (const std::exception& problem) {
        return fail(QString::fromUtf8(problem.what()));
    }
    ServiceAddresses::setCurrent(theStage->services());
    for (const QString& variable : theStage->environment())
        qputenv(variable.section(u'=', 0, 0).toLocal8Bit(), variable.section(u'=', 1).toLocal8Bit());

    RunningScene scene;
    KestroveApp::Options options;
    options.keychain = std::make_shared<MemoryKeychainStore>();
    options.quit.leave = [] { };
    options.makeController = [&scene](QObject* parent) {
        SessionViewModel::Environment environment;
        environment.makeInput = [&scene] {
            auto input = std::make_unique<test::SyntheticInput>();
            scene.microphone_ = input.get();
            return input;
        };
        return new SessionViewModel(environment, parent);
    };
    KestroveApp app(options);
    QCoro::waitFor(app.prepare());
    scene.app_ = &app;
    scene.stage_ = theStage.get();

    QQmlApplicationEngine engine;
    importApplicationModules(engine);
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Kestrove/Shell/Main.qml")));
    auto* window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    if (!window)
        return fail(QStringLiteral("the window did not load"));
    scene.window_ = window;
    // The window's first frame, sized to the virtual display's screen once.
    if (!Scene::waitFor([&] { return window->isExposed() && window->property("kestroveWindowPlaced").toBool(); }))
        return fail(QStringLiteral("the window never showed"));

    const auto shoot = [&](const Screen& screen, Style::Appearance appearance) -> bool {
        QQuickWindow* drawn = screen.show(scene);
        if (!drawn)
            return false;
        if (visitor.appeared)
            visitor.appeared(scene, drawn);
        if (!Scene::waitFor([drawn] { return drawn->isExposed(); }))
            return false;
        // Loaders, layouts, animations and reads finish first; a state that never settles is drawn
        // as it stands and says what had not.
        QStringList moving;
        Scene::waitFor([&] {
            moving = unsettled(drawn, scene.app().session(), screen.loading);
            return moving.isEmpty();
        });
        if (visitor.settled) {
            visitor.settled(scene, drawn);
            Scene::waitFor([&] {
                moving = unsettled(drawn, scene.app().session(), screen.loading);
                return moving.isEmpty();
            });
        }
        if (!moving.isEmpty())
            qWarning().noquote() << screen.name << "never settled:" << moving.join(QStringLiteral(", "));
        Shot shot { screen.name, appearance, { }, drawn->grabWindow(), { }, { }, moving };
        collect(drawn->contentItem(), shot);
        shot.unheard = test::unheardTexts(drawn);
        if (screen.leave)
            screen.leave(scene);
        if (!folder.isEmpty()) {
            shot.file = QDir(folder).filePath(QStringLiteral("%1-%2.png").arg(screen.name, Style::raw(appearance)));
            if (shot.image.isNull() || !shot.image.save(shot.file, "PNG"))
                return false;
        }
        shots.push_back(std::move(shot));
        return true;
    };
    // Each state light and dark before the next, so what a state leaves behind shows in both.
    const auto shootAll = [&](Screen::When when, const std::function<void(Style::Appearance)>& appear) -> QString {
        for (const Screen& screen : screens()) {
            if (screen.when != when)
                continue;
            if (!only.isEmpty()
                && std::none_of(only.begin(), only.end(), [&](const QString& start) { return screen.name.startsWith(start); }))
                continue;
            for (const Style::Appearance appearance : { Style::Appearance::light, Style::Appearance::dark }) {
                if (visitor.lightOnly && appearance != Style::Appearance::light)
                    continue;
                appear(appearance);
                if (!shoot(screen, appearance))
                    return QStringLiteral("cannot draw or save %1 (%2)").arg(screen.name, Style::raw(appearance));
            }
        }
        return { };
    };

    // Signed out: the sign-in card.
    if (!Scene::waitFor([&] { return scene.object(QStringLiteral("googleButton")) != nullptr; }))
        return fail(QStringLiteral("the sign-in card never showed"));
    QString problem = shootAll(Screen::When::signedOut, [](Style::Appearance appearance) {
        Style::shared()->setAppearance(appearance);
    });
    if (!problem.isEmpty())
        return fail(problem);

    // Signed in as the manager seat, so that every tool shows. The pictures wait for the start-up
    // work (the engine set up from the stage's bucket, every readiness check passed with the
    // seat's CRM token), so that each run draws the same: checks read before the engine settled
    // or before the token came would say "Needs setup" until the next check.
    Keychain::set(theStage->seatKey(stage::Stage::managerEmail), Keychain::seatKey);
    app.seatSession().start();
    if (!Scene::waitFor([&] { return scene.contentView() != nullptr; }, 30000))
        return fail(QStringLiteral("the main window never showed"));
    SessionViewModel* session = app.session();
    if (!Scene::waitFor(
            [&] {
                return LocalRuntime::shared().stage().isSettled() && !session->readiness()->checks().empty()
                    && session->readiness()->allReady() && !session->readiness()->isCheckingReadiness();
            },
            120000))
        return fail(QStringLiteral("the start-up work never settled"));
    problem = shootAll(Screen::When::signedIn, [session](Style::Appearance appearance) {
        session->settings()->setAppearance(appearance);
    });
    if (!problem.isEmpty())
        return fail(problem);

    // As at quit: the customers at the desk are finished, and the engine the start-up tasks
    // launched goes with the pictures.
    QCoro::waitFor(session->finishAll());
    QCoro::waitFor(LocalRuntime::shared().stop());
    QCoro::waitFor(Keychain::flushed());
    Links::setOpener(browser);
    return shots;
}

} // namespace kestrove::Pictures
