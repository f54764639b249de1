#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

namespace kestrove {

class SeatSession;

// What the sign-in gate shows, decided again on every change of the seat session's state: the
// wrapped content once a holder is signed in, the sign-in card while nobody is (and while a
// sign-in begun on it checks its seat), and a blank page while the session has not settled. A blank page that lasts shows a small progress indicator
// and then a way out (try again, or sign out), so that an unreachable backend never leaves the
// rep before an empty window for ever.
class SignInGateModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QObject* seatSession READ seatSession WRITE setSeatSession NOTIFY seatSessionChanged)
    // "blank", "card" or "content".
    Q_PROPERTY(QString view READ viewName NOTIFY viewChanged)
    Q_PROPERTY(bool waiting READ waiting NOTIFY waitingChanged)
    Q_PROPERTY(bool unreachable READ unreachable NOTIFY unreachableChanged)
    Q_PROPERTY(QString notice READ notice NOTIFY noticeChanged)
    Q_PROPERTY(int indicatorDelay READ indicatorDelay WRITE setIndicatorDelay NOTIFY delaysChanged)
    Q_PROPERTY(int wayOutDelay READ wayOutDelay WRITE setWayOutDelay NOTIFY delaysChanged)
    Q_PROPERTY(QString unreachableText READ unreachableText CONSTANT)

public:
    enum class View { blank, card, content };

    // The delays of the indicator and of the way out, in milliseconds.
    explicit SignInGateModel(int indicatorDelay = 2000, int wayOutDelay = 15000, QObject* parent = nullptr);
    ~SignInGateModel() override;

    // The seat session watched; SeatSession::shared() unless one is set before the gate is complete.
    QObject* seatSession() const;
    void setSeatSession(QObject* session);

    View view() const { return view_; }
    QString viewName() const;
    bool waiting() const { return waiting_; }
    bool unreachable() const { return unreachable_; }
    QString notice() const;
    int indicatorDelay() const { return indicatorDelay_; }
    void setIndicatorDelay(int milliseconds);
    int wayOutDelay() const { return wayOutDelay_; }
    void setWayOutDelay(int milliseconds);
    static QString unreachableText();

    // Asks the backend for the seat again; the way out comes back if it stays unsettled.
    Q_INVOKABLE void tryAgain();
    Q_INVOKABLE void signOut();

    void classBegin() override { }
    void componentComplete() override;

Q_SIGNALS:
    void seatSessionChanged();
    void viewChanged();
    void waitingChanged();
    void unreachableChanged();
    void noticeChanged();
    void delaysChanged();

private:
    void decide();
    void setWaiting(bool waiting);
    void setUnreachable(bool unreachable);

    QPointer<SeatSession> session_;
    bool complete_ = false;
    View view_ = View::blank;
    bool waiting_ = false;
    bool unreachable_ = false;
    int indicatorDelay_;
    int wayOutDelay_;
    QTimer indicator_;
    QTimer wayOut_;
    QMetaObject::Connection stateConnection_;
    QMetaObject::Connection noticeConnection_;
};

} // namespace kestrove
