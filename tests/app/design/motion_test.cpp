#include "motion.h"

#include <QEasingCurve>
#include <QPointF>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace kestrove {
namespace {

using namespace std::chrono_literals;

TEST(Motion, TheEntranceSpringRisesPassesItsTargetALittleAndSettles)
{
    const double response = 0.45;
    const double damping = 0.8;
    EXPECT_EQ(Motion::spring(0, response, damping), 0);
    EXPECT_GT(Motion::spring(0.05, response, damping), 0);
    double highest = 0;
    for (double t = 0; t < 2; t += 0.005)
        highest = std::max(highest, Motion::spring(t, response, damping));
    EXPECT_GT(highest, 1.0) << "underdamped: it passes its target";
    EXPECT_LT(highest, 1.02);
    const double settled = Motion::settled(response, damping);
    EXPECT_GT(settled, 0.3);
    EXPECT_LT(settled, 1.5);
    for (double t = settled; t < settled + 2; t += 0.01)
        EXPECT_NEAR(Motion::spring(t, response, damping), 1.0, 0.001) << t;
    // Critical damping never passes its target.
    for (double t = 0; t < 3; t += 0.01)
        EXPECT_LE(Motion::spring(t, response, 1.0), 1.0) << t;
}

// An animation eased by the curve over the settling time follows the spring itself, overshoot
// included, and ends exactly on its target.
TEST(Motion, TheSpringCurveFollowsTheSpring)
{
    for (const auto& [response, damping] : { std::pair { 0.22, 0.85 }, std::pair { 0.4, 0.85 }, std::pair { 0.7, 0.5 } }) {
        const QEasingCurve curve = Motion::springCurve(response, damping);
        // Qt's spline keeps room for ten pieces and writes past it for more.
        EXPECT_LE(curve.toCubicSpline().size(), 3 * 10);
        const double total = Motion::settled(response, damping);
        EXPECT_DOUBLE_EQ(curve.valueForProgress(0), 0);
        EXPECT_DOUBLE_EQ(curve.valueForProgress(1), 1);
        double highest = 0;
        for (double x = 0; x <= 1; x += 0.01) {
            EXPECT_NEAR(curve.valueForProgress(x), Motion::spring(x * total, response, damping), 0.003)
                << response << " " << damping << " at " << x;
            highest = std::max(highest, curve.valueForProgress(x));
        }
        EXPECT_GT(highest, 1.0) << "underdamped: it passes its target";
    }
}

// Each step of a breath moves its effect by a quarter of a pixel at most, and no step comes
// sooner than a frame or later than a second.
TEST(Breath, StepsAsOftenAsItsTravelNeeds)
{
    const QEasingCurve sine(QEasingCurve::InOutSine);
    struct Case {
        double travel;
        std::chrono::milliseconds duration;
        std::chrono::milliseconds fewest, most;
    };
    const Case cases[] = {
        { 0.792, 2600ms, 490ms, 540ms }, // the record button disc's edge: about two steps a second
        { 100, 1000ms, 16ms, 16ms }, // a long travel: every frame
        { 0.01, 2600ms, 1000ms, 1000ms }, // nothing to see: once a second
        { 0, 2600ms, 1000ms, 1000ms },
        { 1, 0ms, 1000ms, 1000ms },
    };
    for (const Case& c : cases) {
        const std::chrono::milliseconds interval = Breath::stepInterval(c.travel, c.duration, sine);
        EXPECT_GE(interval, c.fewest) << c.travel;
        EXPECT_LE(interval, c.most) << c.travel;
    }
    // Along the steepest stretch a step moves the effect a quarter of a pixel at most.
    const std::chrono::milliseconds interval = Breath::stepInterval(0.792, 2600ms, sine);
    double largest = 0;
    for (std::chrono::milliseconds t = 0ms; t < 5200ms; t += interval)
        largest = std::max(largest, std::abs(Breath::at(t + interval, 2600ms, sine) - Breath::at(t, 2600ms, sine)));
    EXPECT_LE(largest * 0.792, 0.25);
    EXPECT_GT(largest * 0.792, 0.2);
}

TEST(Breath, RisesAlongItsCurveAndFallsBack)
{
    const QEasingCurve sine(QEasingCurve::InOutSine);
    EXPECT_DOUBLE_EQ(Breath::at(0ms, 2600ms, sine), 0);
    EXPECT_NEAR(Breath::at(1300ms, 2600ms, sine), 0.5, 1e-9);
    EXPECT_DOUBLE_EQ(Breath::at(2600ms, 2600ms, sine), 1);
    EXPECT_NEAR(Breath::at(3900ms, 2600ms, sine), 0.5, 1e-9);
    EXPECT_DOUBLE_EQ(Breath::at(5200ms, 2600ms, sine), 0);
    EXPECT_NEAR(Breath::at(650ms, 2600ms, sine), Breath::at(4550ms, 2600ms, sine), 1e-9);
}

} // namespace
} // namespace kestrove
