#pragma once

#include "session_view_model.h"

#include <QDateTime>
#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QTimeZone>
#include <QtQml/qqmlregistration.h>

namespace kestrove {

// What every view model of the dashboards shares: the controller it reads, the screen's notion of
// the present (which the screen moves on), and one signal for any change of what it shows. Dates
// are read in the system's zone and texts written in the default locale.
class DashboardPart : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(kestrove::SessionViewModel* session READ session WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(QDateTime now READ now WRITE setNow NOTIFY nowChanged)

public:
    explicit DashboardPart(QObject* parent = nullptr);

    SessionViewModel* session() const { return session_; }
    void setSession(SessionViewModel* session);
    QDateTime now() const { return now_; }
    void setNow(const QDateTime& now);

    static QTimeZone zone() { return QTimeZone::systemTimeZone(); }
    static QLocale locale() { return QLocale(); }

Q_SIGNALS:
    void sessionChanged();
    void nowChanged();
    void changed();

protected:
    // Connects the controller's signals that change what the part shows to changed(); each
    // connection's context is `context`, which goes when the session changes.
    virtual void follow(SessionViewModel& session, QObject* context);
    // Keeps `value` in `held` and says whether it differs from what was held. A list handed to QML
    // again makes its views anew (closing a menu, losing a click in flight), so lists are handed
    // over only when what they show changed.
    template <class T> static bool replace(T& held, T value)
    {
        if (held == value)
            return false;
        held = std::move(value);
        return true;
    }
    // Connects `signal` of `sender` to changed() for as long as `context` lives.
    template <class Sender, class Signal> void watch(Sender* sender, Signal signal, QObject* context)
    {
        connect(sender, signal, context, [this] { Q_EMIT changed(); });
    }

private:
    QPointer<SessionViewModel> session_;
    QPointer<QObject> context_;
    QDateTime now_;
};

} // namespace kestrove
