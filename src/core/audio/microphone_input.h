#pragma once

#include "audio/audio_input.h"

#include <QByteArray>

#include <memory>

namespace kestrove {

// The computer's audio input through Qt Multimedia, asked for float samples at the device's own
// rate and channel count. Capture runs on a thread of its own, which the receiver is called on.
class MicrophoneInput : public AudioInput {
public:
    // `deviceId` chooses an input by its id; empty: the system's default input at each start.
    explicit MicrophoneInput(QByteArray deviceId = {});
    ~MicrophoneInput() override;
    MicrophoneInput(const MicrophoneInput&) = delete;
    MicrophoneInput& operator=(const MicrophoneInput&) = delete;

    CaptureFormat format() override;
    void start(Receiver receiver, qint64 bufferFrames) override;
    void stop() override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace kestrove
