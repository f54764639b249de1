#include "bench_audio.h"

#include "audio/aac_writer.h"

#include <QDataStream>
#include <QFile>

#include <algorithm>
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

std::vector<Stretch> fifteenMinuteVisit()
{
    return { { 120, true }, { 180, false }, { 120, true }, { 360, false }, { 120, true } };
}

bool writeWave(const QString& path, const std::vector<float>& samples, int rate)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    const auto bytes = static_cast<quint32>(samples.size() * 2);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + bytes);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << quint32(rate) << quint32(rate * 2) << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << bytes;
    for (const float sample : samples)
        out << qint16(std::lround(std::clamp(sample, -1.0f, 1.0f) * 32767.0f));
    return out.status() == QDataStream::Ok && file.flush();
}

} // namespace kestrove::bench
