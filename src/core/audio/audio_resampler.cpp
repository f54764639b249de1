#include "audio/audio_resampler.h"

#include "audio/ffmpeg_support.h"
#include "support/error.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>

namespace kestrove {

struct MonoResampler::Impl {
    int inputRate;
    int outputRate;
    SwrContext* swr = nullptr;
    qint64 framesIn = 0;
    qint64 framesOut = 0;
    std::vector<float> mixed;

    Impl(int in, int out) : inputRate(in), outputRate(out)
    {
        if (in <= 0 || out <= 0)
            throw Error(QStringLiteral("Could not resample: the sample rates must be positive"));
        if (in == out)
            return;
        AVChannelLayout mono {};
        av_channel_layout_default(&mono, 1);
        int result = swr_alloc_set_opts2(&swr, &mono, AV_SAMPLE_FMT_FLT, out, &mono, AV_SAMPLE_FMT_FLT, in, 0, nullptr);
        if (result >= 0)
            result = swr_init(swr);
        if (result < 0) {
            swr_free(&swr);
            throw Error(QStringLiteral("Could not resample: ") + ffmpeg::errorText(result));
        }
    }

    ~Impl() { swr_free(&swr); }

    // Frames the output should hold for the input so far, rounded half up.
    qint64 expected() const { return (framesIn * outputRate * 2 + inputRate) / (2LL * inputRate); }

    void convert(const float* input, qint64 count, std::vector<float>& out)
    {
        const size_t start = out.size();
        if (!swr) {
            out.insert(out.end(), input, input + count);
        } else {
            const int room = swr_get_out_samples(swr, static_cast<int>(count));
            out.resize(start + static_cast<size_t>(std::max(room, 0)));
            auto* target = reinterpret_cast<uint8_t*>(out.data() + start);
            const auto* source = reinterpret_cast<const uint8_t*>(input);
            const int made = swr_convert(swr, &target, room, input ? &source : nullptr, static_cast<int>(count));
            if (made < 0)
                throw Error(QStringLiteral("Could not resample: ") + ffmpeg::errorText(made));
            out.resize(start + static_cast<size_t>(made));
        }
        // Never ahead of the exact length (the filter's delay keeps it behind in practice).
        const qint64 made = static_cast<qint64>(out.size() - start);
        const qint64 allowed = std::max<qint64>(expected() - framesOut, 0);
        if (made > allowed)
            out.resize(start + static_cast<size_t>(allowed));
        framesOut += std::min(made, allowed);
    }
};

MonoResampler::MonoResampler(int inputRate, int outputRate) : impl_(std::make_unique<Impl>(inputRate, outputRate)) { }

MonoResampler::~MonoResampler() = default;

void MonoResampler::push(const AudioBlock& block, qint64 offset, qint64 frames, std::vector<float>& out)
{
    if (frames <= 0 || block.channels.empty())
        return;
    const size_t channels = block.channels.size();
    std::vector<float>& mixed = impl_->mixed;
    mixed.assign(block.channels[0].begin() + offset, block.channels[0].begin() + offset + frames);
    if (channels > 1) {
        for (size_t c = 1; c < channels; ++c) {
            const float* source = block.channels[c].data() + offset;
            for (qint64 i = 0; i < frames; ++i)
                mixed[static_cast<size_t>(i)] += source[i];
        }
        const float scale = 1.0f / static_cast<float>(channels);
        for (float& sample : mixed)
            sample *= scale;
    }
    impl_->framesIn += frames;
    impl_->convert(mixed.data(), frames, out);
}

void MonoResampler::finish(std::vector<float>& out)
{
    if (impl_->swr)
        impl_->convert(nullptr, 0, out);
    const qint64 missing = impl_->expected() - impl_->framesOut;
    if (missing > 0) {
        out.insert(out.end(), static_cast<size_t>(missing), 0.0f);
        impl_->framesOut += missing;
    }
}

} // namespace kestrove
