#pragma once

#include "audio/audio_decoder.h"
#include "audio/audio_input.h"

#include <QString>

#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

namespace kestrove::test {

// An audio input that the test feeds: push() hands a buffer to the recorder at once, on the
// test's thread, as a capture thread would.
class SyntheticInput : public AudioInput {
public:
    explicit SyntheticInput(CaptureFormat format = { 48000, 1 }) : format_(format) { }

    CaptureFormat format() override { return format_; }
    void start(Receiver receiver, qint64 bufferFrames) override
    {
        if (startFailure)
            throw AudioInputError(*startFailure);
        receiver_ = std::move(receiver);
        bufferFrames_ = bufferFrames;
    }
    void stop() override { receiver_ = nullptr; }

    bool isRunning() const { return static_cast<bool>(receiver_); }
    qint64 bufferFrames() const { return bufferFrames_; }

    // Interleaved samples of the input's channel count.
    void push(const std::vector<float>& samples)
    {
        if (receiver_)
            receiver_(samples.data(), static_cast<qint64>(samples.size()) / format_.channelCount);
    }

    CaptureFormat format_;
    std::optional<QString> startFailure;

private:
    Receiver receiver_;
    qint64 bufferFrames_ = 0;
};

// `frames` frames of a sine of `amplitude` at 440 Hz on the first of `channels` channels (the
// others silent), going on from frame `from`.
inline std::vector<float> sineBuffer(qint64 frames, double rate, double amplitude, int channels = 1, qint64 from = 0)
{
    std::vector<float> samples(static_cast<size_t>(frames * channels), 0.0f);
    for (qint64 i = 0; i < frames; ++i) {
        const double t = static_cast<double>(from + i) / rate;
        samples[static_cast<size_t>(i * channels)] = static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * 440.0 * t));
    }
    return samples;
}

// How many frames a file decodes to.
inline qint64 decodedFrames(const QString& path)
{
    AudioDecoder decoder(path);
    AudioBlock block;
    qint64 frames = 0;
    while (decoder.read(block, 1 << 16) > 0)
        frames += block.frames;
    return frames;
}

} // namespace kestrove::test
