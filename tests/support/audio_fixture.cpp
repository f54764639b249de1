#include "audio_fixture.h"

#include "audio/aac_writer.h"
#include "test_support.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <random>

namespace kestrove::test {
namespace {

constexpr qint64 kChunk = 65536;

void appendLittleEndian(QByteArray& out, quint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(static_cast<char>((value >> (8 * i)) & 0xff));
}

QByteArray wavHeader(const AudioFixture& fixture, qint64 frames)
{
    const int bytesPerSample = fixture.wavBits / 8;
    const quint32 dataBytes = static_cast<quint32>(frames * fixture.channels * bytesPerSample);
    QByteArray header("RIFF");
    appendLittleEndian(header, 36 + dataBytes, 4);
    header.append("WAVEfmt ");
    appendLittleEndian(header, 16, 4);
    appendLittleEndian(header, fixture.wavBits == 32 ? 3 : 1, 2); // IEEE float or PCM
    appendLittleEndian(header, static_cast<quint32>(fixture.channels), 2);
    appendLittleEndian(header, static_cast<quint32>(fixture.sampleRate), 4);
    appendLittleEndian(header, static_cast<quint32>(fixture.sampleRate * fixture.channels * bytesPerSample), 4);
    appendLittleEndian(header, static_cast<quint32>(fixture.channels * bytesPerSample), 2);
    appendLittleEndian(header, static_cast<quint32>(fixture.wavBits), 2);
    header.append("data");
    appendLittleEndian(header, dataBytes, 4);
    return header;
}

// Produces the fixture's samples a chunk at a time, one list per channel.
class Generator {
public:
    explicit Generator(const AudioFixture& fixture) : fixture_(fixture) { }

    qint64 totalFrames() const
    {
        qint64 total = 0;
        for (const Sound& sound : fixture_.sounds)
            total += std::llround(sound.seconds * fixture_.sampleRate);
        return total;
    }

    // Fills up to kChunk frames; 0 when done.
    qint64 next(std::vector<std::vector<float>>& channels)
    {
        channels.assign(static_cast<size_t>(fixture_.channels), std::vector<float>(kChunk, 0.0f));
        qint64 filled = 0;
        while (filled < kChunk && index_ < fixture_.sounds.size()) {
            const Sound& sound = fixture_.sounds[index_];
            const qint64 length = std::llround(sound.seconds * fixture_.sampleRate);
            const qint64 n = std::min(kChunk - filled, length - offset_);
            const double rms = std::pow(10.0, sound.dbfs / 20.0);
            for (qint64 i = 0; i < n; ++i) {
                float value = 0.0f;
                if (sound.kind == Sound::Kind::tone) {
                    const double t = static_cast<double>(offset_ + i) / fixture_.sampleRate;
                    value = static_cast<float>(std::sqrt(2.0) * rms * std::sin(2.0 * std::numbers::pi * sound.hertz * t));
                } else if (sound.kind == Sound::Kind::noise) {
                    value = static_cast<float>(std::sqrt(3.0) * rms * noise_(random_));
                } else if (sound.kind == Sound::Kind::voice) {
                    value = static_cast<float>(rms * voiceAt(sound, static_cast<double>(offset_ + i) / fixture_.sampleRate));
                }
                for (int c = 0; c < fixture_.channels; ++c) {
                    if (!sound.channel || *sound.channel == c)
                        channels[static_cast<size_t>(c)][static_cast<size_t>(filled + i)] = value;
                }
            }
            filled += n;
            offset_ += n;
            if (offset_ >= length) {
                ++index_;
                offset_ = 0;
            }
        }
        return filled;
    }

private:
    // The voice at unit RMS: harmonics, then breath noise a tenth as strong.
    double voiceAt(const Sound& sound, double t)
    {
        double value = 0;
        double power = 0;
        for (int k = 1; k * sound.hertz < 4000; ++k) {
            const double amplitude = 1.0 / std::pow(k, sound.tilt);
            value += amplitude * std::sin(2.0 * std::numbers::pi * k * sound.hertz * t);
            power += amplitude * amplitude / 2.0;
        }
        return 0.995 * value / std::sqrt(power) + 0.1 * std::sqrt(3.0) * noise_(random_);
    }

    const AudioFixture& fixture_;
    size_t index_ = 0;
    qint64 offset_ = 0;
    std::mt19937 random_ { fixture_.seed };
    std::uniform_real_distribution<double> noise_ { -1.0, 1.0 };
};

void writeWav(const QString& path, const AudioFixture& fixture)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        ADD_FAILURE() << "cannot write fixture " << path.toStdString();
        return;
    }
    Generator generator(fixture);
    file.write(wavHeader(fixture, generator.totalFrames()));
    std::vector<std::vector<float>> channels;
    QByteArray bytes;
    while (const qint64 n = generator.next(channels)) {
        bytes.resize(n * fixture.channels * (fixture.wavBits / 8));
        char* out = bytes.data();
        for (qint64 i = 0; i < n; ++i) {
            for (int c = 0; c < fixture.channels; ++c) {
                const float value = channels[static_cast<size_t>(c)][static_cast<size_t>(i)];
                if (fixture.wavBits == 32) {
                    std::memcpy(out, &value, 4);
                    out += 4;
                } else {
                    const auto integer = static_cast<qint16>(std::clamp(std::lround(value * 32767.0f), -32768L, 32767L));
                    std::memcpy(out, &integer, 2);
                    out += 2;
                }
            }
        }
        file.write(bytes);
    }
}

void writeM4a(const QString& path, const AudioFixture& fixture)
{
    AacWriter writer(path, { fixture.sampleRate, fixture.channels, 64000 });
    Generator generator(fixture);
    std::vector<std::vector<float>> channels;
    std::vector<const float*> pointers;
    while (const qint64 n = generator.next(channels)) {
        pointers.clear();
        for (const auto& channel : channels)
            pointers.push_back(channel.data());
        writer.write(pointers.data(), n);
    }
    writer.finish();
}

} // namespace

QString writeAudio(const QString& name, const AudioFixture& fixture)
{
    const QString path = QDir(dataRoot()).filePath(name);
    if (name.endsWith(QStringLiteral(".m4a")))
        writeM4a(path, fixture);
    else
        writeWav(path, fixture);
    return path;
}

QString writeFileWithoutAudio(const QString& name)
{
    const QString path = QDir(dataRoot()).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write("1\n00:00:00,000 --> 00:00:01,000\nHello\n\n") < 0)
        ADD_FAILURE() << "cannot write fixture " << path.toStdString();
    return path;
}

} // namespace kestrove::test
