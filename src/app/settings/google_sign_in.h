#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <optional>

namespace kestrove {

class SeatSession;

// One web sign-in with the rep's Google work account, and what the sign-in card shows of it. The
// browser opens the seat session's Google address; the backend sends it back to "kestrove://auth",
// which the desktop hands to a second start of Kestrove, which hands it to this process (the single
// instance), which gives it to the attempt waiting for it (deliver). The seat session turns the
// address into a signed-in seat; this object only keeps `working` and the last `problem`.
//
// With a browser there is no cancel and no word when the rep closes the tab, so an attempt also
// ends when the rep cancels it, and by itself once the seat session's pending sign-in has expired.
class GoogleSignIn : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The seat session signed in with; the shared one unless one is set.
    Q_PROPERTY(QObject* seatSession READ seatSessionObject WRITE setSeatSession NOTIFY seatSessionChanged)
    Q_PROPERTY(bool working READ working NOTIFY workingChanged)
    // Whether the build has a backend to sign in with; without one nothing can start.
    Q_PROPERTY(bool available READ available NOTIFY seatSessionChanged)
    // Empty when the last attempt had no problem; without a backend, that the build has none.
    Q_PROPERTY(QString problem READ problemText NOTIFY problemChanged)
    // How long an attempt waits for the browser, in milliseconds.
    Q_PROPERTY(int timeout READ timeout WRITE setTimeout NOTIFY timeoutChanged)

public:
    static inline const QString incompleteText = QStringLiteral("Google sign-in didn't complete.");
    static inline const QString noBrowserError = QStringLiteral("no web browser could be opened.");

    explicit GoogleSignIn(QObject* parent = nullptr);
    ~GoogleSignIn() override;

    QObject* seatSessionObject() const;
    void setSeatSession(QObject* session);
    bool working() const { return working_; }
    bool available() const;
    const std::optional<QString>& problem() const { return problem_; }
    QString problemText() const;
    int timeout() const { return timeout_; }
    void setTimeout(int milliseconds);

    // Starts an attempt: opens the seat session's Google address in the browser. Nothing while an
    // attempt runs, and nothing without an address.
    Q_INVOKABLE void start();
    // Ends the attempt without a problem; a callback that comes later is ignored.
    Q_INVOKABLE void cancel();
    // Finishes the attempt with what came back: a returned address goes to the seat session, whose
    // answer becomes the problem; else the problem says the sign-in did not complete, with the
    // error's text when there is one. The problem is always set before `working` clears.
    QCoro::Task<> cameBack(std::optional<QUrl> address, std::optional<QString> error);

    // Gives a callback address to the attempt waiting for one; false when no attempt is.
    static bool deliver(const QUrl& address);

Q_SIGNALS:
    void seatSessionChanged();
    void workingChanged();
    void problemChanged();
    void timeoutChanged();

private:
    SeatSession* seat() const;
    void setWorking(bool working);
    void setProblem(std::optional<QString> problem);
    // Ends the attempt with `problem` (set first).
    void end(std::optional<QString> problem);
    void timedOut();

    QPointer<SeatSession> session_;
    bool working_ = false;
    bool finishing_ = false; // a returned address is with the seat session
    int attempt_ = 0; // counts attempts, so an answer for an ended one is dropped
    std::optional<QString> problem_;
    int timeout_;
    QTimer expiry_;
};

} // namespace kestrove
