#include "motion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kestrove {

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

} // namespace kestrove
