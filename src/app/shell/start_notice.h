#pragma once

#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

class QQmlEngine;
class QQuickWindow;

namespace kestrove {

// A small window of a start's own, shown before the window of Kestrove exists: what the start waits
// for, or why it gave up. The desktop's menu gives no other sign that a start is under way. It
// reads and writes nothing of the data folder, which another process may still hold.
class StartNotice {
public:
    StartNotice();
    ~StartNotice();
    StartNotice(const StartNotice&) = delete;
    StartNotice& operator=(const StartNotice&) = delete;

    // Given the window each time it shows a message.
    std::function<void(QQuickWindow&)> shown;

    // The start waits: `text` shows once the wait has lasted a moment (a window that only flashes
    // startles), until close(). Closed by the rep, it goes; the start goes on.
    void waiting(const QString& text);
    // The start gave up: `problem` shows at once, in a window of its own; returns when the rep has
    // closed it, or at once where no window can be seen (off screen).
    void gaveUp(const QString& problem);
    // Ends the wait: the window goes, if it showed.
    void close();

private:
    QQuickWindow* show(const QString& text, bool waiting);

    std::unique_ptr<QQmlEngine> engine_;
    QPointer<QQuickWindow> window_;
    QTimer moment_;
    QString waitingFor_;
};

} // namespace kestrove
