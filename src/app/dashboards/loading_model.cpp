/*
 * Turns changes of visibility and session into paired appear() and disappear() calls, all decided
 * in update().
 */
#include "loading_model.h"

namespace kestrove {

LoadingModel::LoadingModel(QObject* parent) : ScreenModel(parent)
{
    connect(this, &ScreenModel::sessionChanged, this, &LoadingModel::update);
}

void LoadingModel::setShown(bool shown)
{
    if (shown_ == shown)
        return;
    shown_ = shown;
    Q_EMIT shownChanged();
    update();
}

void LoadingModel::appear(SessionViewModel&)
{
}

void LoadingModel::disappear()
{
}

void LoadingModel::update()
{
    SessionViewModel* session = shown_ ? this->session() : nullptr;
    if (active_ && session == activeOn_)
        return;
    if (active_) {
        // The flag drops before disappear() runs and rises before appear(), so active() already
        // gives the new state inside both.
        active_ = false;
        disappear();
    }
    if (session) {
        active_ = true;
        activeOn_ = session;
        appear(*session);
    }
}

} // namespace kestrove
