#pragma once

#include "session_view_model.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <utility>

namespace kestrove {

// What every screen model shares: the controller it reads, the connections to the controller's
// parts (which go when another controller is set or the model goes), and one signal for any
// change of what it shows.
class ScreenModel : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(kestrove::SessionViewModel* session READ session WRITE setSession NOTIFY sessionChanged)

public:
    explicit ScreenModel(QObject* parent = nullptr);

    SessionViewModel* session() const { return session_; }
    // Holds `session`, calls follow() on it, then announces sessionChanged() and changed().
    // Nothing when it is the one held already.
    void setSession(SessionViewModel* session);

Q_SIGNALS:
    void sessionChanged();
    void changed();

protected:
    // Connects the controller's signals that change what the model shows; each connection's
    // context is `context`, which goes when the session changes.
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
};

} // namespace kestrove
