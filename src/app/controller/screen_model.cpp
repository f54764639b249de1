/*
 * Swaps a screen's controller, renewing its connections through a disposable context object.
 */
#include "screen_model.h"

namespace kestrove {

ScreenModel::ScreenModel(QObject* parent) : QObject(parent)
{
}

void ScreenModel::setSession(SessionViewModel* session)
{
    if (session_ == session)
        return;
    // Drops the old controller's connections; the QPointer nulls itself, so a null session leaves
    // no context.
    delete context_;
    session_ = session;
    if (session) {
        context_ = new QObject(this);
        follow(*session, context_);
    }
    Q_EMIT sessionChanged();
    Q_EMIT changed();
}

void ScreenModel::follow(SessionViewModel&, QObject*)
{
}

} // namespace kestrove
