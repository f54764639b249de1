/*
 * Works out a window's first frame and the states it comes back in. place() applies frame() to the
 * screen's free area, once per window.
 */
#include "window_sizer.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <algorithm>

namespace kestrove {

namespace {

// The mark is kept on the window itself, so it lasts exactly as long as the window.
const char* const placedProperty = "kestroveWindowPlaced";

} // namespace

QRect WindowSizer::frame(const QRect& area, QSize size)
{
    const int width = std::min(area.width(), size.width());
    const int height = std::min(area.height(), size.height());
    // An area of 1920 by 1040 at 0,0 gives 680 by 880 at 620,80.
    return QRect(area.x() + (area.width() - width) / 2, area.y() + (area.height() - height) / 2, width, height);
}

Qt::WindowStates WindowSizer::raised(Qt::WindowStates now, bool visible, Qt::WindowStates shown)
{
    if (visible && !now.testFlag(Qt::WindowMinimized))
        return now;
    // A window minimised while maximised returns maximised; the mask drops a minimised flag that
    // `shown` may carry.
    return shown & ~Qt::WindowStates(Qt::WindowMinimized);
}

void WindowSizer::place(QWindow* window)
{
    if (!window || window->property(placedProperty).toBool())
        return;
    window->setProperty(placedProperty, true);

    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : window->frameGeometry();
    const QRect outer = frame(area);
    // The frame includes the decorations; the window's own size is what is left inside them.
    const QMargins margins = window->frameMargins();
    // With a 30 pixel title bar and no other margins, an outer height of 880 leaves 850 inside.
    window->resize(outer.width() - margins.left() - margins.right(), outer.height() - margins.top() - margins.bottom());
    window->setFramePosition(outer.topLeft());
}

} // namespace kestrove
