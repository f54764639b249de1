#pragma once

#include <QObject>
#include <QRect>
#include <QSize>
#include <QtQml/qqmlregistration.h>

#include <QWindow>

namespace kestrove {

// The first frame of a window: as near the ideal size as the screen allows, centred on it.
class WindowSizer : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static constexpr QSize ideal { 680, 880 };

    explicit WindowSizer(QObject* parent = nullptr) : QObject(parent) { }

    // The smaller of the area's width and the ideal width, and of its height and the ideal
    // height, centred on the area.
    static QRect frame(const QRect& area, QSize size = ideal);

    // Sets the window's outer frame once; later calls for the same window do nothing, so a root
    // that is built again never moves the window the user placed. The area is the available
    // geometry of the window's screen, or of the primary screen when it has none.
    Q_INVOKABLE void place(QWindow* window);

    // The states a window asked for again comes back in: those it has, but a window minimised (or
    // hidden) comes back in `shown`, the states it last had on screen (maximised, full screen or
    // neither). Qt's show() would make any window a normal one.
    static Qt::WindowStates raised(Qt::WindowStates now, bool visible, Qt::WindowStates shown);
};

} // namespace kestrove
