#pragma once

#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace kestrove {

// The version of a scheduled update that waits to install; empty while there is none, which hides
// the update card. The application's lives for the whole run; main thread only.
class QuietUpdates : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString waiting READ waiting WRITE setWaiting NOTIFY waitingChanged)
    // The card's first line, "Kestrove <version> is ready"; empty while nothing waits.
    Q_PROPERTY(QString title READ title NOTIFY waitingChanged)

public:
    using QObject::QObject;

    QString waiting() const { return waiting_; }
    void setWaiting(const QString& version);
    QString title() const;

Q_SIGNALS:
    void waitingChanged();

private:
    QString waiting_;
};

// What the update facility tells about the updates it finds, answered as the quiet card needs:
// a scheduled update never opens the check dialog, it is handed to the card instead. The facility
// may call from any thread; the card's state is written on the main thread only, in a call queued
// there. Lives for the whole run, on the main thread.
class QuietUpdatesBox : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Set when the window first appears. Held weakly: versions handed while there is no listener,
    // or after it is gone, are dropped.
    void setListener(QuietUpdates* listener);

    // Scheduled checks announce what they find gently.
    bool supportsGentleReminders() const { return true; }
    // The check dialog never shows a scheduled update itself.
    bool showsScheduledUpdate() const { return false; }
    // The dialog will, or will not, show this update: when it will not, the card gets it.
    void willShowUpdate(bool dialogShowsIt, const QString& version);
    // The rep has turned to updates (their own check): the card goes.
    void receivedAttention();
    // The update session ends without an update to announce: the card goes.
    void sessionWillFinish();

private:
    void hand(const std::optional<QString>& version);

    mutable QMutex lock_;
    QPointer<QuietUpdates> listener_;
};

} // namespace kestrove
