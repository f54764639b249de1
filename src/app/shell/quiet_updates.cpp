#include "quiet_updates.h"

#include <QMetaObject>

namespace kestrove {

void QuietUpdates::setWaiting(const QString& version)
{
    if (version == waiting_)
        return;
    waiting_ = version;
    Q_EMIT waitingChanged();
}

QString QuietUpdates::title() const
{
    if (waiting_.isEmpty())
        return {};
    return QStringLiteral("Kestrove ") + waiting_ + QStringLiteral(" is ready");
}

void QuietUpdatesBox::setListener(QuietUpdates* listener)
{
    const QMutexLocker locked(&lock_);
    listener_ = listener;
}

void QuietUpdatesBox::willShowUpdate(bool dialogShowsIt, const QString& version)
{
    if (!dialogShowsIt)
        hand(version);
}

void QuietUpdatesBox::receivedAttention()
{
    hand(std::nullopt);
}

void QuietUpdatesBox::sessionWillFinish()
{
    hand(std::nullopt);
}

void QuietUpdatesBox::hand(const std::optional<QString>& version)
{
    // The listener is read once, now, on the caller's thread; the write happens on the main thread
    // and only if the listener still lives by then.
    QPointer<QuietUpdates> listener;
    {
        const QMutexLocker locked(&lock_);
        listener = listener_;
    }
    QMetaObject::invokeMethod(
        this,
        [listener, version] {
            if (listener)
                listener->setWaiting(version.value_or(QString()));
        },
        Qt::QueuedConnection);
}

} // namespace kestrove
