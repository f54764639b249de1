#pragma once

#include <QString>

#include <vector>

namespace kestrove::bench {

// Stretches of a generated visit: talk (noise shaped like speech) or dead air, in seconds.
struct Stretch {
    double seconds;
    bool talk;
};

// Writes a mono AAC .m4a visit of the stretches at `rate`; gives its length in seconds.
double writeVisit(const QString& path, int rate, const std::vector<Stretch>& stretches);

// A 15-minute visit: three 2-minute stretches of talk with 3 and 6 minutes of dead air between.
std::vector<Stretch> fifteenMinuteVisit();

// Writes 16-bit mono PCM samples (-1…1) as a .wav file; false when it could not be written.
bool writeWave(const QString& path, const std::vector<float>& samples, int rate);

} // namespace kestrove::bench
