#pragma once

#include "support/error.h"

#include <QString>
#include <QtGlobal>

#include <vector>

namespace kestrove {

// A recording's loudness in dBFS, one level per fixed-length frame, frame i starting at
// i × frameDuration. No level is below floorDB.
struct LoudnessProfile {
    static constexpr float floorDB = -160.0f;

    double frameDuration = 0; // as asked for, not recomputed from the rounded sample count
    double sampleRate = 0;
    std::vector<float> dbfs;

    bool operator==(const LoudnessProfile&) const = default;

    // The level at round(p × (count − 1)) of the sorted levels, p clamped to 0…1; floorDB when empty.
    float percentile(double p) const;
    float noiseFloor() const { return percentile(0.1); }
    float speechLevel() const { return percentile(0.9); }
    double time(qint64 frame) const { return frameDuration * static_cast<double>(frame); }
};

class AudioAnalyzerError : public Error {
public:
    enum class Kind {
        unreadable, // no usable sample rate, channels or samples
        empty,      // no samples at all
    };

    AudioAnalyzerError(Kind kind, QString path);

    Kind kind() const { return kind_; }
    const QString& path() const { return path_; }

private:
    Kind kind_;
    QString path_;
};

namespace AudioAnalyzer {

// Reads the whole file once, ten seconds at a time. Frames are round(frameDuration × rate) samples
// (at least one); channels are merged by their power; the last frame is measured over the samples
// it has. Blocks: run it off the main thread. Throws AudioAnalyzerError, or the audio layer's
// AudioFileError when the file cannot be opened or read.
LoudnessProfile loudnessProfile(const QString& path, double frameDuration);

// The level of a mean square: 10·log10, never below the floor.
float level(double meanSquare);

} // namespace AudioAnalyzer

} // namespace kestrove
