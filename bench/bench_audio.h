#pragma once

#include <QString>

#include <chrono>
#include <cstdio>
#include <utility>
#include <vector>

namespace kestrove::bench {

// Stretches of a generated visit: talk (noise shaped like speech) or dead air, in seconds.
struct Stretch {
    double seconds;
    bool talk;
};

// Writes a mono AAC .m4a visit of the stretches at `rate`; gives its length in seconds.
double writeVisit(const QString& path, int rate, const std::vector<Stretch>& stretches);

// Runs `work` once and prints "<name>: <seconds> s for <audio> s of audio, <ratio>x real time".
template <class Work> double timeAgainstAudio(const char* name, double audioSeconds, Work&& work)
{
    const auto start = std::chrono::steady_clock::now();
    std::forward<Work>(work)();
    const double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double ratio = audioSeconds / spent;
    std::printf("%s: %.3f s for %.0f s of audio, %.0fx real time\n", name, spent, audioSeconds, ratio);
    return ratio;
}

} // namespace kestrove::bench
