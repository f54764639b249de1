#pragma once

#include <QString>

#include <vector>

namespace kestrove::bench {

// Stretches of a generated visit, in seconds: conversation (two voices of espeak-ng taking turns
// with the pauses of a real talk, a fraction of a second to a few seconds) or dead air.
struct Stretch {
    double seconds;
    bool talk;
};

// What a written visit holds, in seconds.
struct VisitAudio {
    double length = 0;
    double speech = 0; // spoken, the pauses between turns left out
};

// Writes a mono AAC .m4a visit of the stretches at `rate` over a faint room hiss. The speech is
// espeak-ng's; throws when it cannot be run.
VisitAudio writeVisit(const QString& path, int rate, const std::vector<Stretch>& stretches);

// A 15-minute visit: conversation throughout, nothing long enough to cut.
std::vector<Stretch> fifteenMinuteVisit();
// A 45-minute visit: 20 minutes of conversation, a 15-minute test drive (dead air at the desk),
// then 10 minutes of conversation.
std::vector<Stretch> fortyFiveMinuteVisit();

// Writes 16-bit mono PCM samples (-1…1) as a .wav file; false when it could not be written.
bool writeWave(const QString& path, const std::vector<float>& samples, int rate);

} // namespace kestrove::bench
