#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <chrono>

class QJSEngine;
class QQmlEngine;

namespace kestrove {

// Readies the embedded browser of the web tools; call it in main, before the application object
// is made. The browser itself is loaded only when a web tool is first opened. As root, Chromium's
// sandbox cannot start, so it is turned off there.
void prepareWebTools();

// The one browser profile both web tools share, for the engine's whole run: cookies and sign-ins
// kept on disk under the data folder, and the browser the tools expect to see in the user agent.
// It is made (ToolProfile.qml) when a web tool first asks for it, which loads the browser.
class ToolStore : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QObject* profile READ profile CONSTANT) // a WebEngineProfile
    Q_PROPERTY(QString folder READ folder CONSTANT)
    Q_PROPERTY(QString userAgent READ agent CONSTANT)

public:
    // 125 characters, the run of nine blanks included.
    static inline const QString userAgent = QStringLiteral(
        "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15         (KHTML, like Gecko) "
        "Version/17.0 Safari/605.1.15");

    static ToolStore* create(QQmlEngine* engine, QJSEngine*);

    QObject* profile();
    static QString folder();
    QString agent() const { return userAgent; }

private:
    explicit ToolStore(QQmlEngine* engine) : engine_(engine) { }

    QQmlEngine* engine_;
    QObject* profile_ = nullptr;
};

// What a web tool's page does besides showing the tool: it fills the current car's appointment id
// into the tool's form a moment after each page of the tool's own origin loads, stops a load that
// hangs, and says which new-window requests may load in place.
class ToolWebCoordinator : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl address READ address WRITE setAddress NOTIFY addressChanged) // the tool's own
    Q_PROPERTY(QVariant appointmentID READ appointmentID WRITE setAppointmentID NOTIFY appointmentIDChanged)
    Q_PROPERTY(QUrl currentUrl READ currentUrl WRITE setCurrentUrl NOTIFY currentUrlChanged) // the page shown
    Q_PROPERTY(bool fillPending READ fillPending NOTIFY fillPendingChanged)

public:
    static constexpr std::chrono::milliseconds fillDelay { 1200 };
    static constexpr std::chrono::seconds loadTimeout { 60 };

    explicit ToolWebCoordinator(QObject* parent = nullptr);

    QUrl address() const { return address_; }
    void setAddress(const QUrl& address);
    QVariant appointmentID() const { return appointmentID_; }
    void setAppointmentID(const QVariant& id);
    QUrl currentUrl() const { return currentUrl_; }
    void setCurrentUrl(const QUrl& url);
    bool fillPending() const { return fill_.isActive(); }

    // Whether a page at `url` is the tool's own: the same scheme, host and port.
    static bool sameOrigin(const QUrl& a, const QUrl& b);
    // Whether a page's request for a new window may load `url` in this view: web addresses only.
    Q_INVOKABLE static bool opensInPlace(const QUrl& url);

    // From the view: a load began; a load ended, well or not.
    Q_INVOKABLE void loadStarted();
    Q_INVOKABLE void loadEnded(const QUrl& url, bool succeeded);
    // From the view: what the fill-in script gave.
    Q_INVOKABLE void reportFill(const QString& result);

Q_SIGNALS:
    void addressChanged();
    void appointmentIDChanged();
    void currentUrlChanged();
    void fillPendingChanged();
    // Run `script` in the page; its result goes to reportFill().
    void runScript(const QString& script);
    // The load has hung for a minute: stop it.
    void timedOut();
    void filled(const QString& result);

private:
    QString id() const; // the appointment id, or empty
    void cancelFill();
    void fillNow();

    QUrl address_;
    QVariant appointmentID_;
    QUrl currentUrl_;
    QTimer fill_;
    QTimer timeout_;
};

} // namespace kestrove
