#pragma once

#include "session_view_model.h"

#include "app_delegate.h"
#include "quiet_updates.h"
#include "startup_tasks.h"

#include <QList>
#include <QObject>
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
// session controller (built the first time it is read), the quit handler and the quiet-updates
// state; and the start-up tasks. QML reaches the one instance as the singleton `KestroveApp`.
class KestroveApp : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The one session controller, built the first time it is read.
    Q_PROPERTY(kestrove::SessionViewModel* session READ session CONSTANT)
    Q_PROPERTY(kestrove::AppDelegate* delegate READ delegate CONSTANT)
    Q_PROPERTY(kestrove::QuietUpdates* quiet READ quiet CONSTANT)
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

    // Reads the keychain and sets the seat session settling who is signed in; the window is
    // loaded once this is done, so every screen finds the stored settings in place.
    QCoro::Task<> prepare();

    SeatSession& seatSession() const;
    QObject* seatSessionObject() const;

    // Arguments of a start: a sign-in callback ("kestrove://auth…") goes to the seat session,
    // which takes it only while a sign-in is pending; anything else is ignored.
    void take(const QStringList& arguments);
    // What a later start handed over: taken as above, and the window is raised.
    void takeFromLaterStart(const QStringList& arguments);

    // The window showed: starts the start-up tasks, the first time only.
    Q_INVOKABLE void windowShown();

    static bool isSignInCallback(const QUrl& address);

Q_SIGNALS:
    // A later start asked for the window.
    void raiseRequested();

private:
    QList<StartupTasks::Entry> defaultTasks();

    Options options_;
    SessionViewModel* session_ = nullptr;
    AppDelegate* delegate_ = nullptr;
    QuietUpdates* quiet_ = nullptr;
    StartupTasks tasks_;
};

} // namespace kestrove
