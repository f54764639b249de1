#pragma once

// Voice analyses of a recording that the pipeline does not use yet: pitch, voiceprints, which
// side of the desk is speaking, and where a conversation ended. File readers fail like the
// loudness profile: AudioFileError when the file cannot be opened or read, AudioAnalyzerError
// unreadable for a file without a usable rate or channels.

#include "audio/loudness_profile.h"
#include "audio/transcript.h"

#include <QJsonObject>
#include <QString>

#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace kestrove {

// One pitch per frame, 0 where the frame has no clear pitch.
struct PitchProfile {
    std::vector<float> hertz;
    double frameDuration = 0;

    double duration() const { return frameDuration * static_cast<double>(hertz.size()); }
    // The middle voiced pitch of the frames from `from` to `to` (seconds); none under 3 voiced frames.
    std::optional<float> median(double from, double to) const;
};

namespace VoicePitch {

constexpr float lowestHertz = 60.0f;
constexpr float highestHertz = 320.0f;
constexpr float minimumClarity = 0.55f;

// The first channel in frames of round(frameDuration × rate) samples, at least 256; a last
// partial frame is dropped.
PitchProfile profile(const QString& path, double frameDuration);

// The fundamental of one frame by normalised autocorrelation, 0 when unclear.
float fundamental(const float* samples, qint64 count, float sampleRate);

} // namespace VoicePitch

// The mean and spread of a stretch's mel-frequency cepstral coefficients.
struct Voiceprint {
    std::vector<float> mean;   // 12 values, coefficients 1 to 12
    std::vector<float> spread; // population standard deviations
    double seconds = 0;        // voiced frames × the hop

    bool operator==(const Voiceprint&) const = default;

    // Measured in this print's own standard deviations, so a→b and b→a can differ; the greatest
    // float when the prints cannot be compared.
    float distance(const Voiceprint& other) const;

    static Voiceprint fromJson(const QJsonObject& object); // throws StoredJson::FormatError
    QJsonObject toJson() const;
};

namespace VoiceprintReader {

constexpr int coefficients = 13;
constexpr int melBands = 26;
constexpr double windowDuration = 0.032;
constexpr double hopDuration = 0.016;
constexpr float silenceFloorDB = -50.0f;

struct Stretch {
    std::vector<float> samples; // the first channel
    float sampleRate = 0;
};

// Band b's (bin, weight) pairs.
using FilterBank = std::vector<std::vector<std::pair<int, float>>>;

// None when fewer than `minimumSeconds` of voiced frames.
std::optional<Voiceprint> print(const QString& path, double from, double to, double minimumSeconds);

// `to` may be infinite: the rest of the file.
Stretch mono(const QString& path, double from, double to);
// One list of 12 coefficients per voiced (not silent) window.
std::vector<std::vector<float>> coefficientFrames(const QString& path, double from, double to);
FilterBank melFilterBank(int fftSize, float sampleRate);
// Squared magnitudes of bins 0 … fftSize/2 − 1 of the windowed samples (fftSize of them).
std::vector<float> magnitudes(const std::vector<float>& windowed, int fftSize);
// Unscaled DCT-II of the values, coefficients 1 to 12.
std::vector<float> cosineTransform(const std::vector<float>& values);

} // namespace VoiceprintReader

namespace WhoIsSpeaking {

constexpr float minimumSeparationDB = 5.0f;

enum class Side { rep, customer };

QString rawValue(Side side);                        // "rep", "customer"
std::optional<Side> sideFromRawValue(const QString& text); // none for any other text

// One side per segment, the quieter ones the customer's; none when fewer than 6 segments or the
// split gives the rep 20 % or less, or 90 % or more.
std::optional<std::vector<Side>> sides(const Transcript& transcript, const LoudnessProfile& profile, float toleranceDB);

struct Labelled {
    Transcript transcript;
    bool laballed = false; // spelt as the stored flag has always been spelt
};

// Each segment's text as "REP: …" or "CUSTOMER: …" (without a leading ">>"); unchanged when the
// sides cannot be told.
Labelled labelled(const Transcript& transcript, const LoudnessProfile& profile);

} // namespace WhoIsSpeaking

namespace WalkedAway {

constexpr double minimumAbandoned = 150.0;
constexpr double padding = 3.0;

// Where the conversation ended when the recording ran on for at least `minimumAbandoned`
// seconds after the last loud frame: that frame's time plus the padding.
std::optional<double> endOfConversation(const LoudnessProfile& profile, float toleranceDB, double minimumAbandoned);

} // namespace WalkedAway

} // namespace kestrove
