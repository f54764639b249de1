#pragma once

#include "audio/audio_decoder.h"

#include <QtGlobal>

#include <memory>
#include <vector>

namespace kestrove {

// Down-mixes to one channel (the mean of the channels) and converts the rate. Fed in pieces, it
// gives, once finished, exactly round(input frames × output rate ÷ input rate) frames.
class MonoResampler {
public:
    MonoResampler(int inputRate, int outputRate);
    ~MonoResampler();
    MonoResampler(const MonoResampler&) = delete;
    MonoResampler& operator=(const MonoResampler&) = delete;

    // Takes `frames` frames of `block` from `offset` and appends what is ready to `out`.
    void push(const AudioBlock& block, qint64 offset, qint64 frames, std::vector<float>& out);
    // Appends the rest; nothing may be pushed after.
    void finish(std::vector<float>& out);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace kestrove
