/*
 * Draws each scene in the light and then the dark appearance, saves the window as a PNG and
 * records where its named items lie. One engine, one photo server and one hand-stepped clock serve
 * the whole run, while each picture gets a new view. For each scene the order matters: set the
 * appearance, install the clock, load, wait until the window is exposed and the scene reports
 * ready, step the clock, then grab. A failure ends the run, after the appearance is put back if it
 * had been changed.
 */
#include "gallery.h"

#include "photo_server.h"
#include "qml_modules.h"

#include <QAbstractAnimation>
#include <QCursor>
#include <QScreen>
#include <QDeadlineTimer>
#include <QDir>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtQml/qqml.h>

#include <memory>

namespace kestrove::Gallery {

namespace {

// Animations advance only when told, so a picture is always taken at the same moment.
class StoppedClock : public QAnimationDriver {
public:
    void step(qint64 milliseconds)
    {
        // The time must move before advance(), because the running animations then read it through
        // elapsed().
        now_ += milliseconds;
        advance();
    }
    qint64 elapsed() const override { return now_; }

private:
    qint64 now_ = 0;
};

// The four colours of every accent, for the colour table (the live accent is only one of them).
class Swatches : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList accentNames READ accentNames CONSTANT)
public:
    using QObject::QObject;
    QStringList accentNames() const
    {
        QStringList names;
        for (const Style::Accent accent : Style::accents)
            names << Style::raw(accent);
        return names;
    }
    Q_INVOKABLE QColor accentColour(const QString& accentName, const QString& role) const
    {
        // An unknown accent name falls back to the kestrove accent, and an unknown role below to
        // the plain accent, so a misspelt name in a scene shows a colour and raises no error.
        const Style::Accent accent = Style::accentFromRaw(accentName).value_or(Style::Accent::kestrove);
        const Style::Pair pair = role == u"accentDeep" ? Style::accentDeep(accent)
            : role == u"chrome"                         ? Style::chrome(accent)
            : role == u"page"                           ? Style::page(accent)
                                                        : Style::accent(accent);
        // Light or dark is decided at the time of the call. The render loop sets the appearance
        // before it loads a scene, so a freshly loaded table asks under the right one.
        return pair.pick(Style::shared()->dark()).colour();
    }
};

struct Scene {
    const char* name;
    const char* file;
};

// The name becomes part of the PNG's file name, so it must be unique or a later scene would
// overwrite an earlier picture. The file is looked up under qrc:/gallery/scenes/.
const Scene sceneList[] = {
    { "record-button", "RecordButtons.qml" },
    { "status-pills", "StatusPills.qml" },
    { "finance-mark", "FinanceMarks.qml" },
    { "cards", "Cards.qml" },
    { "worksheet", "Worksheet.qml" },
    { "thumbnails", "Thumbnails.qml" },
    { "flow-row", "Flow.qml" },
    { "colours", "Colours.qml" },
    { "buttons", "Buttons.qml" },
    { "pickers", "Pickers.qml" },
    { "menu", "Menus.qml" },
    { "spinners", "Spinners.qml" },
    { "fields", "Fields.qml" },
    { "popover", "Popovers.qml" },
    { "sheet", "Sheets.qml" },
};

// How far into its animations each picture is taken: a pill's ring part-way out and still clear.
constexpr qint64 moment = 350;

// Keeps events flowing while it waits, since windows are exposed and scenes loaded on this same
// thread. The condition is tested first, so one that already holds returns true without processing
// any event.
bool waitFor(const std::function<bool()>& done, int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

} // namespace

QStringList scenes()
{
    QStringList names;
    for (const Scene& scene : sceneList)
        names << QString::fromLatin1(scene.name);
    return names;
}

std::vector<Shot> render(const QString& folder, QString* error)
{
    std::vector<Shot> shots;
    // Hands back the shots finished so far. It does not restore the appearance, so a caller inside
    // the loop must call show(before) first.
    const auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return shots;
    };
    if (!QDir().mkpath(folder))
        return fail(QStringLiteral("cannot create %1").arg(folder));

    // The static initialiser runs once per process, so a second call of render does not register
    // the type again.
    static const bool registered = [] {
        qmlRegisterSingletonType<Swatches>("Kestrove.Gallery", 1, 0, "Swatches",
            [](QQmlEngine*, QJSEngine*) -> QObject* { return new Swatches; });
        return true;
    }();
    Q_UNUSED(registered);

    // Declared before the engine so that it is destroyed after it: the scenes' photos are served
    // from here.
    PhotoServer photos;
    QQmlEngine engine;
    useApplicationModules(engine);
    StoppedClock clock;

    Style* style = Style::shared();
    const Style::Appearance before = style->appearance();
    // Only the keychain's copy in memory changes: the screens tool never opens the real store.
    const auto show = [&](Style::Appearance appearance) { style->setAppearance(appearance); };

    for (const Style::Appearance appearance : { Style::Appearance::light, Style::Appearance::dark }) {
        show(appearance);
        for (const Scene& scene : sceneList) {
            QQuickView view(&engine, nullptr);
            view.setResizeMode(QQuickView::SizeViewToRootObject);
            view.setColor(style->pageColour());
            // Must come before setSource, because initial properties are applied while the root
            // object is being created.
            view.setInitialProperties({ { QStringLiteral("photo"), photos.photo() },
                { QStringLiteral("held"), photos.held() }, { QStringLiteral("missing"), photos.missing() } });
            // Installed before the scene loads, so that animations started during loading already
            // run on this clock.
            clock.install();
            view.setSource(QUrl(QStringLiteral("qrc:/gallery/scenes/%1").arg(QLatin1String(scene.file))));
            if (view.status() != QQuickView::Ready) {
                QStringList messages;
                for (const QQmlError& e : view.errors())
                    messages << e.toString();
                show(before);
                return fail(messages.join(u'\n'));
            }
            QQuickItem* root = view.rootObject();
            // In the top-left corner, with the pointer far away, so nothing is drawn hovered.
            view.setPosition(0, 0);
            if (QScreen* screen = view.screen())
                QCursor::setPos(screen, screen->geometry().bottomRight());
            view.show();
            if (!waitFor([&] { return view.isExposed(); }, 10000)) {
                show(before);
                return fail(QStringLiteral("the window for %1 never showed").arg(QLatin1String(scene.name)));
            }
            // A scene must have a `ready` property that turns true. A missing one reads as false,
            // and the run fails after ten seconds.
            if (!waitFor([&] { return root->property("ready").toBool(); }, 10000)) {
                show(before);
                return fail(QStringLiteral("%1 was never ready").arg(QLatin1String(scene.name)));
            }
            // A scene of a window of its own (a sheet) is a picture of that window.
            QQuickWindow* drawn = &view;
            if (auto* own = qobject_cast<QQuickWindow*>(root->property("capture").value<QObject*>()))
                drawn = own;
            if (!waitFor([&] { return drawn->isExposed(); }, 10000)) {
                show(before);
                return fail(QStringLiteral("the window of %1 never showed").arg(QLatin1String(scene.name)));
            }
            // Steps run at t = 0, 20, … 340, which makes 18 of them, so the clock moves 360 ms:
            // the first multiple of 20 to reach 350. Events are processed after each step so that
            // the scene can react before the next.
            for (qint64 t = 0; t < moment; t += 20) {
                clock.step(20);
                QCoreApplication::processEvents();
            }
            Shot shot { QString::fromLatin1(scene.name), appearance,
                QDir(folder).filePath(QStringLiteral("%1-%2.png").arg(QLatin1String(scene.name), Style::raw(appearance))),
                drawn->grabWindow() };
            if (shot.image.isNull() || !shot.image.save(shot.file, "PNG")) {
                show(before);
                return fail(QStringLiteral("cannot draw or save %1").arg(shot.file));
            }
            // From the window's own root, so popups (in its overlay) are found too.
            std::vector<QQuickItem*> pending { drawn->contentItem() };
            while (!pending.empty()) {
                QQuickItem* item = pending.back();
                pending.pop_back();
                // The first item found with a name keeps it; later items of the same name are left
                // out.
                if (!item->objectName().isEmpty() && !shot.items.contains(item->objectName()))
                    shot.items.insert(item->objectName(), item->mapRectToScene(QRectF(0, 0, item->width(), item->height())));
                // Pushed in reverse so that the first child is popped first. For children A and B,
                // the whole subtree of A is visited before B, which settles which of two equal
                // names is kept.
                const QList<QQuickItem*> children = item->childItems();
                pending.insert(pending.end(), children.rbegin(), children.rend());
            }
            shots.push_back(std::move(shot));
            clock.uninstall();
        }
    }
    show(before);
    return shots;
}

} // namespace kestrove::Gallery

#include "gallery.moc"
