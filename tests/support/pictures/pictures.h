#pragma once

#include "style.h"

#include <QHash>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QQuickItem;
class QQuickWindow;

namespace kestrove {

class KestroveApp;
class SessionViewModel;

namespace stage {
class Stage;
}
namespace test {
class SyntheticInput;
}

// Pictures of every screen of the application, drawn from the stage's demo dealership. Each
// module adds the states of its screens in a file of this folder named <module>_screens.cpp:
//
//     const Pictures::Add desk({
//         { "record-confirm", [](Pictures::Scene& scene) {
//              scene.session().filing()->setConfirmations({ … });
//              return scene.tool("record"); } },
//     });
//
// A state puts the running application into what it shows and gives the window to draw (a sheet
// is a window of its own: scene.sheet("commitmentsSheet")); its `leave`, when it has one, undoes
// it. Every state is drawn light and dark, into "<name>-light.png" and "<name>-dark.png".
namespace Pictures {

// What a state is set up with: the application running against the stage.
class Scene {
public:
    virtual ~Scene() = default;

    virtual QQuickWindow* window() const = 0;
    virtual KestroveApp& app() const = 0;
    virtual stage::Stage& stage() const = 0;
    // The controller; signed-in states only.
    virtual SessionViewModel& session() const = 0;
    // The recorder's microphone: a recording hears what is pushed.
    virtual test::SyntheticInput& microphone() const = 0;

    // The main window's view (signed in), and an item or object of the window by object name.
    QQuickItem* contentView() const;
    QQuickItem* item(const QString& name) const;
    QObject* object(const QString& name) const;
    // The main window showing the page of a tool ("record", "deal", "iphone", …).
    QQuickWindow* tool(const QString& raw) const;
    // The page the main window shows now: the screen of its tool (the page going away may linger
    // in the item tree until its deletion).
    QQuickItem* page() const;
    // A sheet of the main window, by object name, once it shows.
    QQuickWindow* sheet(const QString& name) const;

    // Runs the event loop until `done` or `milliseconds` pass; whether it was done.
    static bool waitFor(const std::function<bool()>& done, int milliseconds = 20000);
};

struct Screen {
    enum class When { signedOut, signedIn };

    QString name;
    std::function<QQuickWindow*(Scene&)> show;
    std::function<void(Scene&)> leave = { };
    When when = When::signedIn;
    // The state shows something loading (a spinner, a read under way): that is then drawn as it is.
    bool loading = false;
};

// An item under `root` by object name. Only the item tree is searched: a page the window has just
// replaced is out of it, though it lives until its deferred deletion.
QQuickItem* within(QQuickItem* root, const QString& name);

// Adds screens to the pictures, from a static object in a file of this folder.
struct Add {
    explicit Add(std::vector<Screen> screens);
};

// Every state added, in the order added (the files of this folder in name order).
std::vector<Screen> screens();

// A text drawn on a screen, as the item tree holds it.
struct Text {
    QString text;
    int format = 0; // Qt's text format: 0 plain
    QString item; // the item's class and object name, for messages
};

struct Shot {
    QString screen;
    Style::Appearance appearance = Style::Appearance::light;
    QString file; // the PNG written
    QImage image;
    std::vector<Text> texts; // every visible text item of the drawn window
    // The design's texts of the drawn window that a screen reader would miss (test::unheardTexts).
    QStringList unheard;
    // What still moved or loaded when the picture was taken (empty: the window had settled).
    QStringList unsettled;
    // Where the first visible item of each object name was drawn, in the window's coordinates.
    QHash<QString, QRectF> items;
};

// What in `window` still moves or loads: an animation or transition that ends running, a
// property still on its way to the value its Behavior animates it to, an image or a page still
// loading, or one of the controller's reads under way. With `loadingShown`, the reads are part of
// the state. Each entry names what it is.
QStringList unsettled(QQuickWindow* window, SessionViewModel* session, bool loadingShown);

// What a run does with each state besides drawing it: `appeared` as soon as the state's window is
// given, before its first arrangement, and `settled` once it has settled, before it is drawn.
// With `lightOnly`, each state is drawn once, light.
struct Visitor {
    std::function<void(Scene&, QQuickWindow*)> appeared;
    std::function<void(Scene&, QQuickWindow*)> settled;
    bool lightOnly = false;
};

// Draws every state, light and dark, each once the window has settled (or, when it never does,
// with what had not: Shot::unsettled). The stage and the application run in this process, in a
// temporary home with an in-memory keychain, first signed out and then signed in as the stage's
// manager seat (every tool shows). Needs a display with OpenGL and the GUI thread; gives what it
// drew so far and sets `error` when something failed. Writes nothing when `folder` is empty. With
// `only`, draws just the states whose names start with one of its texts.
std::vector<Shot> render(const QString& folder, QString* error, const QStringList& only = { },
    const Visitor& visitor = { });

} // namespace Pictures

} // namespace kestrove
