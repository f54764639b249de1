#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace kestrove::test {

// One stretch of generated sound. `dbfs` is its RMS level; with `channel` set only that channel
// sounds and the others are silent.
struct Sound {
    enum class Kind { tone, silence, noise, voice };
    Kind kind = Kind::silence;
    double seconds = 0;
    double hertz = 0;
    double dbfs = -160;
    std::optional<int> channel;
    double tilt = 1; // voice: harmonic k has amplitude 1 / k^tilt


    static Sound tone(double seconds, double hertz, double dbfs, std::optional<int> channel = {})
    {
        return { Kind::tone, seconds, hertz, dbfs, channel };
    }
    static Sound silence(double seconds) { return { Kind::silence, seconds, 0, -160, {} }; }
    static Sound noise(double seconds, double dbfs) { return { Kind::noise, seconds, 0, dbfs, {} }; }
    // A voiced buzz: harmonics of `hertz` up to 4 kHz with a little breath noise; a higher tilt
    // gives a darker voice.
    static Sound voice(double seconds, double hertz, double dbfs, double tilt)
    {
        return { Kind::voice, seconds, hertz, dbfs, {}, tilt };
    }
};

struct AudioFixture {
    int sampleRate = 44100;
    int channels = 1;
    std::vector<Sound> sounds;
    int wavBits = 32; // 32: float samples; 16: integer samples (half the size, for long files)
    unsigned seed = 20240611; // of the noise: another seed gives another take of the same sounds
};

// Writes the sounds one after another into the test's data root; the name's ending chooses the
// format: ".wav" or ".m4a" (AAC through the audio layer). Gives the file's path.
QString writeAudio(const QString& name, const AudioFixture& fixture);

// A media file that the audio layer opens but that holds no audio (a subtitle file).
QString writeFileWithoutAudio(const QString& name);

} // namespace kestrove::test
