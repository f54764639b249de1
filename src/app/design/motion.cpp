#include "motion.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kestrove {

Motion::Motion(QObject* parent) : QObject(parent)
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(this);
    update();
}

Motion* Motion::shared()
{
    static Motion* motion = new Motion(QCoreApplication::instance());
    return motion;
}

Motion* Motion::create(QQmlEngine*, QJSEngine*)
{
    Motion* motion = shared();
    QQmlEngine::setObjectOwnership(motion, QQmlEngine::CppOwnership);
    return motion;
}

bool Motion::seen(const QWindow& window)
{
    return window.isVisible() && window.isExposed() && window.visibility() != QWindow::Minimized;
}

bool Motion::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Expose:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::WindowStateChange:
    case QEvent::PlatformSurface:
        // Looked at once the window has taken the change in, whatever order it takes it in.
        if (watched->isWindowType() && !updatePending_) {
            updatePending_ = true;
            QMetaObject::invokeMethod(this, &Motion::update, Qt::QueuedConnection);
        }
        break;
    default:
        break;
    }
    return false;
}

void Motion::setHeld(bool held)
{
    held_ = held;
    update();
}

void Motion::update()
{
    updatePending_ = false;
    bool animating = false;
    if (!held_ && qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        const QWindowList windows = QGuiApplication::topLevelWindows();
        animating = std::any_of(windows.begin(), windows.end(), [](const QWindow* window) { return seen(*window); });
    }
    if (animating == animating_)
        return;
    animating_ = animating;
    Q_EMIT animatingChanged();
}

double Motion::spring(double seconds, double response, double damping)
{
    if (seconds <= 0)
        return 0;
    if (response <= 0)
        return 1;
    const double angular = 2 * std::numbers::pi / response;
    const double zeta = std::max(damping, 0.0);
    if (zeta >= 1) {
        // Critically damped (more damping is drawn as critical).
        return 1 - std::exp(-angular * seconds) * (1 + angular * seconds);
    }
    const double decay = zeta * angular;
    const double ringing = angular * std::sqrt(1 - zeta * zeta);
    return 1
        - std::exp(-decay * seconds) * (std::cos(ringing * seconds) + decay / ringing * std::sin(ringing * seconds));
}

double Motion::settled(double response, double damping)
{
    if (response <= 0)
        return 0;
    const double angular = 2 * std::numbers::pi / response;
    const double zeta = std::clamp(damping, 0.05, 1.0);
    // The envelope e^(-ζωt) falls below 1/1000; critical damping's (1 + ωt) factor needs a little more.
    const double envelope = std::log(1000.0) / (zeta * angular);
    return zeta >= 1 ? envelope * 1.5 : envelope;
}

QEasingCurve Motion::springCurve(double response, double damping)
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    const double total = settled(response, damping);
    if (total <= 0) {
        curve.addCubicBezierSegment({ 1.0 / 3, 1.0 / 3 }, { 2.0 / 3, 2.0 / 3 }, { 1, 1 });
        return curve;
    }
    // Cubic pieces through points of the spring, each with the spring's slope at its ends. Qt's
    // spline takes ten pieces at the most (more overrun its storage); set closer together where
    // the spring moves fastest, they follow it within 0.2 % of its travel.
    constexpr int pieces = 10;
    const double nudge = total * 1e-4;
    const auto at = [&](double x) { return x >= 1 ? 1.0 : spring(x * total, response, damping); };
    const auto slope = [&](double x) {
        if (x >= 1)
            return 0.0;
        const double before = std::max(0.0, x * total - nudge);
        return (spring(x * total + nudge, response, damping) - spring(before, response, damping))
            / (x * total + nudge - before) * total;
    };
    const auto edge = [](int piece) { return std::pow(double(piece) / pieces, 1.5); };
    for (int piece = 0; piece < pieces; ++piece) {
        const double from = edge(piece);
        const double to = edge(piece + 1);
        const double third = (to - from) / 3;
        curve.addCubicBezierSegment({ from + third, at(from) + slope(from) * third },
            { to - third, at(to) - slope(to) * third }, { to, at(to) });
    }
    return curve;
}

Breath::Breath(QObject* parent) : QObject(parent)
{
    timer_.setInterval(stepInterval(travel_, std::chrono::milliseconds(duration_), easing_));
    connect(&timer_, &QTimer::timeout, this, &Breath::step);
    connect(Motion::shared(), &Motion::animatingChanged, this, &Breath::reconsider);
}

void Breath::setRunning(bool running)
{
    if (running == running_)
        return;
    running_ = running;
    Q_EMIT runningChanged();
    reconsider();
}

void Breath::setDuration(int duration)
{
    if (duration == duration_)
        return;
    duration_ = duration;
    timer_.setInterval(stepInterval(travel_, std::chrono::milliseconds(duration_), easing_));
    Q_EMIT shapeChanged();
    reconsider();
}

void Breath::setTravel(double travel)
{
    if (travel == travel_)
        return;
    travel_ = travel;
    timer_.setInterval(stepInterval(travel_, std::chrono::milliseconds(duration_), easing_));
    Q_EMIT shapeChanged();
}

void Breath::setEasing(const QEasingCurve& easing)
{
    if (easing == easing_)
        return;
    easing_ = easing;
    timer_.setInterval(stepInterval(travel_, std::chrono::milliseconds(duration_), easing_));
    Q_EMIT shapeChanged();
}

std::chrono::milliseconds Breath::stepInterval(
    double travel, std::chrono::milliseconds duration, const QEasingCurve& easing)
{
    constexpr std::chrono::milliseconds frame { 16 };
    constexpr std::chrono::milliseconds longest { 1000 };
    if (duration.count() <= 0 || !(travel > 0))
        return longest;
    // The curve's steepest stretch sets the pace.
    constexpr int samples = 200;
    double steepest = 0;
    for (int i = 0; i < samples; ++i) {
        const double from = easing.valueForProgress(double(i) / samples);
        const double to = easing.valueForProgress(double(i + 1) / samples);
        steepest = std::max(steepest, std::abs(to - from) * samples);
    }
    if (steepest <= 0)
        return longest;
    constexpr double step = 0.25; // pixels
    const double pixelsPerMillisecond = steepest * travel / double(duration.count());
    const auto interval = std::chrono::milliseconds(qint64(std::floor(step / pixelsPerMillisecond)));
    return std::clamp(interval, frame, longest);
}

double Breath::at(std::chrono::milliseconds elapsed, std::chrono::milliseconds duration, const QEasingCurve& easing)
{
    if (duration.count() <= 0)
        return 0;
    const qint64 into = elapsed.count() % (2 * duration.count());
    if (into < duration.count())
        return easing.valueForProgress(double(into) / double(duration.count()));
    return 1 - easing.valueForProgress(double(into - duration.count()) / double(duration.count()));
}

void Breath::step()
{
    elapsed_ = std::chrono::milliseconds((elapsed_.count() + timer_.interval()) % (2 * std::max(duration_, 1)));
    const double value = at(elapsed_, std::chrono::milliseconds(duration_), easing_);
    if (value == value_)
        return;
    value_ = value;
    Q_EMIT valueChanged();
}

void Breath::reconsider()
{
    const bool moving = running_ && duration_ > 0 && Motion::shared()->animating();
    if (moving == timer_.isActive())
        return;
    if (moving)
        timer_.start();
    else
        timer_.stop();
    Q_EMIT activeChanged();
}

} // namespace kestrove
