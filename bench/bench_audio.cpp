#include "bench_audio.h"

#include "audio/aac_writer.h"

#include <cmath>
#include <numbers>
#include <random>

namespace kestrove::bench {

double writeVisit(const QString& path, int rate, const std::vector<Stretch>& stretches)
{
    AacWriter writer(path, { rate, 1, 64000 });
    std::mt19937 random(7);
    std::normal_distribution<float> noise(0.0f, 1.0f);
    std::vector<float> second(static_cast<size_t>(rate));
    double total = 0;
    qint64 t = 0;
    for (const Stretch& stretch : stretches) {
        const auto seconds = static_cast<qint64>(stretch.seconds);
        for (qint64 s = 0; s < seconds; ++s) {
            for (float& sample : second) {
                // Talk: a voiced buzz with a syllable-rate swell over noise; dead air: faint hiss.
                const double time = static_cast<double>(t++) / rate;
                const double swell = 0.5 + 0.5 * std::sin(2 * std::numbers::pi * 4 * time);
                sample = stretch.talk
                    ? static_cast<float>(0.1 * swell * std::sin(2 * std::numbers::pi * 160 * time)) + 0.02f * noise(random)
                    : 0.0005f * noise(random);
            }
            writer.writeMono(second.data(), rate);
        }
        total += static_cast<double>(seconds);
    }
    writer.finish();
    return total;
}

} // namespace kestrove::bench
