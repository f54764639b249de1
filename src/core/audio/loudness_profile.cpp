#include "audio/loudness_profile.h"

#include "audio/audio_decoder.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kestrove {

float LoudnessProfile::percentile(double p) const
{
    if (dbfs.empty())
        return floorDB;
    std::vector<float> sorted = dbfs;
    std::sort(sorted.begin(), sorted.end());
    if (p > 1)
        p = 1;
    if (!(p > 0))
        p = 0;
    const auto index = std::llround(p * static_cast<double>(sorted.size() - 1));
    return sorted[static_cast<size_t>(index)];
}

AudioAnalyzerError::AudioAnalyzerError(Kind kind, QString path)
    : Error(kind == Kind::unreadable ? QStringLiteral("Could not read audio from ") + audioFileName(path)
                                     : audioFileName(path) + QStringLiteral(" contains no audio")),
      kind_(kind), path_(std::move(path))
{
}

namespace AudioAnalyzer {

float level(double meanSquare)
{
    if (!(meanSquare > 0))
        return LoudnessProfile::floorDB;
    return std::max(static_cast<float>(10.0 * std::log10(meanSquare)), LoudnessProfile::floorDB);
}

LoudnessProfile loudnessProfile(const QString& path, double frameDuration)
{
    AudioDecoder decoder(path);
    const int rate = decoder.sampleRate();
    const int channels = decoder.channelCount();
    if (rate <= 0 || channels <= 0)
        throw AudioAnalyzerError(AudioAnalyzerError::Kind::unreadable, path);

    // A frame longer than a 32-bit sample count is not something the system asks for.
    const double wanted = std::round(frameDuration * rate);
    if (!std::isfinite(wanted) || wanted > std::numeric_limits<qint32>::max())
        throw AudioAnalyzerError(AudioAnalyzerError::Kind::unreadable, path);
    const qint64 perFrame = std::max<qint64>(1, std::llround(frameDuration * rate));
    // Reads of ten seconds; a frame longer than a read is gathered across reads.
    const qint64 capacity = decoder.blockFrames();

    LoudnessProfile profile { frameDuration, static_cast<double>(rate), {} };
    profile.dbfs.reserve(static_cast<size_t>(decoder.length() / perFrame + 1));

    AudioBlock block;
    qint64 gathered = 0;
    double sum = 0;
    while (decoder.position() < decoder.length()) {
        const qint64 frames = decoder.read(block, capacity);
        if (frames == 0)
            break;
        for (qint64 at = 0; at < frames;) {
            const qint64 n = std::min(perFrame - gathered, frames - at);
            double total = 0;
            for (const std::vector<float>& channel : block.channels) {
                float squares = 0; // single precision per run, as a vector sum of squares does
                const float* samples = channel.data() + at;
                for (qint64 i = 0; i < n; ++i)
                    squares += samples[i] * samples[i];
                total += squares;
            }
            sum += total / channels;
            gathered += n;
            at += n;
            if (gathered == perFrame) {
                profile.dbfs.push_back(level(sum / static_cast<double>(perFrame)));
                gathered = 0;
                sum = 0;
            }
        }
    }
    if (gathered > 0)
        profile.dbfs.push_back(level(sum / static_cast<double>(gathered)));
    if (profile.dbfs.empty())
        throw AudioAnalyzerError(AudioAnalyzerError::Kind::empty, path);
    return profile;
}

} // namespace AudioAnalyzer

} // namespace kestrove
