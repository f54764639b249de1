#pragma once

#include "session_view_model.h"

#include <QObject>
#include <QPointer>

namespace kestrove {

// A view model's hold on the controller: the session it reads, and the connections to the
// session's parts, which go when another session is set or the view model goes.
class SessionLink {
public:
    // Holds `session` for `owner`; false when it is the one held already. Connections made after
    // it with context() as their context last until the next change.
    bool set(SessionViewModel* session, QObject* owner)
    {
        if (session_ == session)
            return false;
        delete context_;
        session_ = session;
        context_ = session ? new QObject(owner) : nullptr;
        return true;
    }

    SessionViewModel* get() const { return session_; }
    QObject* context() const { return context_; }

private:
    QPointer<SessionViewModel> session_;
    QPointer<QObject> context_;
};

} // namespace kestrove
