#pragma once

#include "session_view_model.h"

#include "app_delegate.h"
#include "quiet_updates.h"
#include "startup_tasks.h"
#include "update_facility.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QJSEngine;
class QQmlEngine;

namespace kestrove {

class KeychainStore;
class SeatSession;

// The application object: what lives for the whole run, in this order: the holder of the one
// session controller (built the first time it is read), the quit handler, the quiet-updates
// state, the box that fills it and the update facility, which starts looking at once; and the
// start-up tasks. QML reaches the one instance as the singleton `KestroveApp`.
class KestroveApp : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The one session controller, built the first time it is read.
    Q_PROPERTY(kestrove::SessionViewModel* session READ session CONSTANT)
    Q_PROPERTY(kestrove::AppDelegate* delegate READ delegate CONSTANT)
    Q_PROPERTY(kestrove::QuietUpdates* quiet READ quiet CONSTANT)
    // The dialog of the rep's own update check.
    Q_PROPERTY(kestrove::UpdateCheck* updateCheck READ updateCheck CONSTANT)
    Q_PROPERTY(QObject* seatSession READ seatSessionObject CONSTANT)

public:
    struct Options {
        // Where keychain items live: the desktop's Secret Service unless a test gives a store.
        std::shared_ptr<KeychainStore> keychain;
        // Who is signed in: SeatSession::shared() unless a test gives its own.
        SeatSession* seatSession = nullptr;
        // The start-up tasks; by default the application's seven.
        std::optional<QList<StartupTasks::Entry>> tasks;
        AppDelegate::Steps quit = AppDelegate::Steps::defaults();
        // Builds the controller; by default on the application's own environment.
        std::function<SessionViewModel*(QObject* parent)> makeController;
        // Where updates come from: the Flatpak portal inside a Flatpak, else nowhere of ours.
        UpdateFacility::Options updates;
    };

    explicit KestroveApp(Options options, QObject* parent = nullptr);
    ~KestroveApp() override;

    // The one made by the program (or a test); QML's singleton is this object.
    static KestroveApp* instance();
    static KestroveApp* create(QQmlEngine*, QJSEngine*);

    // The controller, built on the first call (after the keychain is read: see prepare()).
    SessionViewModel* session();
    AppDelegate* delegate() const { return delegate_; }
    QuietUpdates* quiet() const { return quiet_; }
    QuietUpdatesBox* quietDelegate() const { return quietDelegate_; }
    UpdateFacility* updates() const { return updates_; }
    UpdateCheck* updateCheck() const { return updates_->check(); }

    // Once the event loop is left: the controller's work that the quit did not see end (its
    // deadline came first) gives back what it had in hand and writes nothing more. True when there
    // was such work: the process must then end holding the data folder, never letting it go.
    bool abandonWork();

    // Reads the keychain and sets the seat session settling who is signed in; the window is
    // loaded once this is done, so every screen finds the stored settings in place.
    QCoro::Task<> prepare();

    SeatSession& seatSession() const;
    QObject* seatSessionObject() const;

    // Arguments of a start: a sign-in callback ("kestrove://auth…") goes to the seat session,
    // which takes it only while a sign-in is pending; anything else is ignored.
    void take(const QStringList& arguments);
    // What a later start handed over: taken as above, and the window shown last is raised in the
    // state it was in (WindowSizer::raised).
    void takeFromLaterStart(const QStringList& arguments);

    // The window showed: the quiet card's state starts taking scheduled updates, and the start-up
    // tasks start, the first time only. Given the window, that waits for its first frame: the
    // tasks' work would only slow it down; and the window is the one a later start raises.
    Q_INVOKABLE void windowShown();
    Q_INVOKABLE void windowShown(QQuickWindow* window);

    // The rep's own update check ("Check for Updates…" and the update card's "Install"): the
    // update dialog opens and follows it. Always available, also while a check runs.
    Q_INVOKABLE void checkForUpdates();

    static bool isSignInCallback(const QUrl& address);
    // The longest argument read as a sign-in callback.
    static constexpr qsizetype maximumCallback = 8 * 1024;

Q_SIGNALS:
    // A later start asked for the window.
    void raiseRequested();

private:
    QList<StartupTasks::Entry> defaultTasks();
    // Follows the states `window` has while on screen, for a raise.
    void follow(QQuickWindow* window);
    void raise();

    Options options_;
    SessionViewModel* session_ = nullptr;
    AppDelegate* delegate_ = nullptr;
    QuietUpdates* quiet_ = nullptr;
    QuietUpdatesBox* quietDelegate_ = nullptr;
    UpdateFacility* updates_ = nullptr;
    StartupTasks tasks_;
    bool framed_ = false; // the window has drawn its first frame
    QPointer<QQuickWindow> window_; // the one a later start raises
    Qt::WindowStates shownStates_; // its states when last on screen, not minimised
};

} // namespace kestrove
