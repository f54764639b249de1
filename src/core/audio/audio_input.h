#pragma once

#include "support/error.h"

#include <QtGlobal>

#include <functional>

namespace kestrove {

// What an input delivers: interleaved 32-bit float samples at this rate and channel count.
struct CaptureFormat {
    double sampleRate = 0;
    int channelCount = 0;
};

// A source of captured sound: the microphone, or synthetic buffers in tests. Buffers arrive on
// the input's own thread.
class AudioInput {
public:
    // `samples` holds `frames` × channelCount interleaved samples, valid during the call only.
    using Receiver = std::function<void(const float* samples, qint64 frames)>;

    virtual ~AudioInput() = default;

    // The format that start() will deliver; a rate of 0 or no channels when there is no input.
    virtual CaptureFormat format() = 0;
    // Begins handing captured buffers of about `bufferFrames` frames to `receiver`. Throws
    // AudioInputError when the input cannot start.
    virtual void start(Receiver receiver, qint64 bufferFrames) = 0;
    // Ends the capture; once it returns, the receiver is not called again.
    virtual void stop() = 0;
};

// An input that could not start; the text says why.
class AudioInputError : public Error {
public:
    using Error::Error;
};

} // namespace kestrove
