#pragma once

#include <QEasingCurve>
#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <chrono>

class QJSEngine;
class QQmlEngine;
class QWindow;

namespace kestrove {

// How the screens move. Every animation that repeats runs only while `animating` holds and its
// item is visible, and stops while its effect is multiplied by zero: with no GPU, each frame of
// any animation redraws the whole window, so one left ticking costs most of a processor core.
class Motion : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    // True while a window of the application can be seen: shown, not minimised and exposed. The
    // windowing system takes exposure away from a window that is put away and, where it can tell
    // (Wayland), from one that other windows cover whole.
    Q_PROPERTY(bool animating READ animating NOTIFY animatingChanged)

public:
    // The one of this process, which QML reads as well.
    static Motion* shared();
    static Motion* create(QQmlEngine*, QJSEngine*);

    bool animating() const { return animating_; }

    // Whether `window` can be seen, as `animating` counts it.
    static bool seen(const QWindow& window);

    // Held, nothing repeats, whatever can be seen: each repeating effect stays at its start, so a
    // picture of a screen is the same whenever it is taken.
    void setHeld(bool held);

    // How far a spring released at 0 toward 1 has come after `seconds`: `response` is its
    // undamped period in seconds, `damping` the fraction of critical damping (below 1 it passes
    // its target a little before it settles).
    Q_INVOKABLE static double spring(double seconds, double response, double damping);
    // Seconds until the spring stays within 0.1 % of its travel.
    Q_INVOKABLE static double settled(double response, double damping);
    // That spring as an easing curve over `settled` seconds, for an animation of that duration
    // (the design's Spring).
    Q_INVOKABLE static QEasingCurve springCurve(double response, double damping);

Q_SIGNALS:
    void animatingChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit Motion(QObject* parent);
    void update();

    bool animating_ = false;
    bool held_ = false;
    bool updatePending_ = false;
};

// A value that eases from 0 to 1 and back again for ever, for an effect whose whole travel is a
// pixel or two: it is moved on only as often as such an effect can show a change (a step moves
// the effect by at most a quarter of a pixel), not at every frame, and only while `running` and
// `Motion.animating` hold. Stopped, it keeps its value and goes on from there.
class Breath : public QObject {
    Q_OBJECT
    QML_ELEMENT

    // The owner's own condition: its item shown and its effect not multiplied by zero.
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY runningChanged)
    // Milliseconds from 0 to 1; as long again back.
    Q_PROPERTY(int duration READ duration WRITE setDuration NOTIFY shapeChanged)
    // How far the effect's farthest edge moves on screen at a value of 1, in pixels. A swell about
    // its centre moves each edge by half its growth.
    Q_PROPERTY(double travel READ travel WRITE setTravel NOTIFY shapeChanged)
    Q_PROPERTY(QEasingCurve easing READ easing WRITE setEasing NOTIFY shapeChanged)
    Q_PROPERTY(double value READ value NOTIFY valueChanged)
    // Whether it is being moved on now.
    Q_PROPERTY(bool active READ active NOTIFY activeChanged)
    // Milliseconds between steps.
    Q_PROPERTY(int interval READ interval NOTIFY shapeChanged)

public:
    explicit Breath(QObject* parent = nullptr);

    bool running() const { return running_; }
    void setRunning(bool running);
    int duration() const { return duration_; }
    void setDuration(int duration);
    double travel() const { return travel_; }
    void setTravel(double travel);
    QEasingCurve easing() const { return easing_; }
    void setEasing(const QEasingCurve& easing);
    double value() const { return value_; }
    bool active() const { return timer_.isActive(); }
    int interval() const { return int(timer_.interval()); }

    // The milliseconds between steps that keep each step of an effect travelling `travel` pixels
    // in `duration` along `easing` within a quarter of a pixel: no shorter than a frame at 60 Hz,
    // no longer than a second.
    static std::chrono::milliseconds stepInterval(double travel, std::chrono::milliseconds duration,
        const QEasingCurve& easing);
    // The value `elapsed` into the breath: up along `easing`, then back down.
    static double at(std::chrono::milliseconds elapsed, std::chrono::milliseconds duration,
        const QEasingCurve& easing);

Q_SIGNALS:
    void runningChanged();
    void shapeChanged();
    void valueChanged();
    void activeChanged();

private:
    void step();
    void reconsider();

    QTimer timer_;
    bool running_ = false;
    int duration_ = 1000;
    double travel_ = 1;
    QEasingCurve easing_ { QEasingCurve::InOutSine };
    std::chrono::milliseconds elapsed_ { 0 };
    double value_ = 0;
};

} // namespace kestrove
