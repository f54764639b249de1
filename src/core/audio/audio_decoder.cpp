#include "audio/audio_decoder.h"

#include "audio/audio_resampler.h"
#include "audio/ffmpeg_support.h"
#include "support/diagnostic_log.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cstring>
#include <limits>

namespace kestrove {
namespace {

using Kind = AudioFileError::Kind;

constexpr qint64 kUnknownLength = std::numeric_limits<qint64>::max();

// A read block is ten seconds of sound, but never more than this many frames, whatever rate a
// header states (at 48 kHz ten seconds is under half of it).
constexpr qint64 kMostBlockFrames = 1 << 20;

// No packet of a compressed codec that we read holds more frames than this in one byte.
constexpr qint64 kMostFramesPerByte = 1024;

// One sample of any of FFmpeg's sample formats as a float in [-1, 1].
float sampleAt(const uint8_t* data, AVSampleFormat format, qint64 index)
{
    switch (format) {
    case AV_SAMPLE_FMT_U8:
    case AV_SAMPLE_FMT_U8P:
        return (static_cast<float>(data[index]) - 128.0f) / 128.0f;
    case AV_SAMPLE_FMT_S16:
    case AV_SAMPLE_FMT_S16P: {
        int16_t value;
        std::memcpy(&value, data + index * 2, 2);
        return static_cast<float>(value) / 32768.0f;
    }
    case AV_SAMPLE_FMT_S32:
    case AV_SAMPLE_FMT_S32P: {
        int32_t value;
        std::memcpy(&value, data + index * 4, 4);
        return static_cast<float>(static_cast<double>(value) / 2147483648.0);
    }
    case AV_SAMPLE_FMT_S64:
    case AV_SAMPLE_FMT_S64P: {
        int64_t value;
        std::memcpy(&value, data + index * 8, 8);
        return static_cast<float>(static_cast<double>(value) / 9223372036854775808.0);
    }
    case AV_SAMPLE_FMT_FLT:
    case AV_SAMPLE_FMT_FLTP: {
        float value;
        std::memcpy(&value, data + index * 4, 4);
        return value;
    }
    case AV_SAMPLE_FMT_DBL:
    case AV_SAMPLE_FMT_DBLP: {
        double value;
        std::memcpy(&value, data + index * 8, 8);
        return static_cast<float>(value);
    }
    default:
        return 0.0f;
    }
}

} // namespace

struct AudioDecoder::Impl {
    QString path;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int stream = -1;
    int rate = 0;
    int channels = 0;
    qint64 length = kUnknownLength;
    qint64 position = 0;
    bool inputDone = false;
    bool decoderDone = false;
    // Packets or frames the decoder could not make sense of (skipped), and frames it did give.
    qint64 refused = 0;
    QString lastRefusal;
    qint64 framesDecoded = 0;
    bool quiet = false; // the counting pass leaves the telling to the reader

    // The current decoded frame as float lists, and how much of it has been handed out.
    std::vector<std::vector<float>> pending;
    qint64 pendingFrames = 0;
    qint64 pendingOffset = 0;

    explicit Impl(QString filePath) : path(std::move(filePath)) { }

    ~Impl()
    {
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }

    void open()
    {
        ffmpeg::quietLogs();
        const QByteArray url = ffmpeg::fileUrl(path);
        int result = avformat_open_input(&format, url.constData(), nullptr, nullptr);
        if (result < 0)
            throw AudioFileError(Kind::cannotOpen, path, ffmpeg::errorText(result));
        result = avformat_find_stream_info(format, nullptr);
        if (result < 0)
            throw AudioFileError(Kind::cannotOpen, path, ffmpeg::errorText(result));
        const AVCodec* decoder = nullptr;
        stream = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
        if (stream == AVERROR_STREAM_NOT_FOUND)
            throw AudioFileError(Kind::noAudioStream, path);
        if (stream < 0 || !decoder)
            throw AudioFileError(Kind::cannotOpen, path, QStringLiteral("no decoder for its audio"));
        for (unsigned i = 0; i < format->nb_streams; ++i) {
            if (static_cast<int>(i) != stream)
                format->streams[i]->discard = AVDISCARD_ALL;
        }
        AVStream* audio = format->streams[stream];
        codec = avcodec_alloc_context3(decoder);
        packet = av_packet_alloc();
        frame = av_frame_alloc();
        if (!codec || !packet || !frame)
            throw AudioFileError(Kind::cannotOpen, path, ffmpeg::errorText(AVERROR(ENOMEM)));
        result = avcodec_parameters_to_context(codec, audio->codecpar);
        if (result >= 0) {
            codec->pkt_timebase = audio->time_base;
            result = avcodec_open2(codec, decoder, nullptr);
        }
        if (result < 0)
            throw AudioFileError(Kind::cannotOpen, path, ffmpeg::errorText(result));
        rate = codec->sample_rate;
        channels = codec->ch_layout.nb_channels;
        pending.resize(static_cast<size_t>(std::max(channels, 0)));

        // A length stated by the container is trusted; one guessed from the bit rate is not, and
        // neither is one that the file's bytes cannot hold (a damaged header): it is counted.
        if (audio->duration != AV_NOPTS_VALUE && audio->duration >= 0 && rate > 0
            && format->duration_estimation_method != AVFMT_DURATION_FROM_BITRATE) {
            const qint64 stated = av_rescale_q_rnd(audio->duration, audio->time_base, AVRational { 1, rate },
                static_cast<AVRounding>(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
            if (stated >= 0 && stated <= mostFrames(audio->codecpar))
                length = stated;
        }
    }

    // The most frames the file's bytes can hold: exact for plain samples, for anything else
    // a bound that no real recording comes near.
    qint64 mostFrames(const AVCodecParameters* parameters) const
    {
        const int64_t bytes = avio_size(format->pb);
        if (bytes < 0)
            return -1;
        const int bits = av_get_bits_per_sample(parameters->codec_id);
        if (bits > 0 && channels > 0)
            return bytes * 8 / (static_cast<qint64>(bits) * channels);
        return bytes > std::numeric_limits<qint64>::max() / kMostFramesPerByte ? std::numeric_limits<qint64>::max()
                                                                                : bytes * kMostFramesPerByte;
    }

    // A packet or frame the decoder refused is left out; the rest of the file still reads.
    void refuse(const QString& why)
    {
        ++refused;
        lastRefusal = why;
        if (!quiet)
            diagnose(QStringLiteral("skipped undecodable audio in %1: %2").arg(audioFileName(path), why));
    }

    // Decodes the next frame into `pending`; false at the end of the stream.
    bool decodeNext()
    {
        pendingFrames = 0;
        pendingOffset = 0;
        while (!decoderDone) {
            int result = avcodec_receive_frame(codec, frame);
            if (result == 0) {
                takeFrame();
                av_frame_unref(frame);
                if (pendingFrames > pendingOffset)
                    return true;
                continue;
            }
            if (result == AVERROR_EOF) {
                decoderDone = true;
                break;
            }
            if (result != AVERROR(EAGAIN)) {
                // Whatever the decoder held is dropped with it; decoding goes on from the next packet.
                refuse(ffmpeg::errorText(result));
                avcodec_flush_buffers(codec);
            }
            if (inputDone) {
                decoderDone = true;
                break;
            }
            result = av_read_frame(format, packet);
            if (result == AVERROR_EOF) {
                inputDone = true;
                avcodec_send_packet(codec, nullptr);
                continue;
            }
            if (result < 0)
                throw AudioFileError(Kind::readFailed, path, ffmpeg::errorText(result));
            // A packet cut short (a recording whose writer was killed ends inside one) is dropped:
            // the audio ends with the packet before it.
            if (packet->stream_index != stream || (packet->flags & AV_PKT_FLAG_CORRUPT)) {
                av_packet_unref(packet);
                continue;
            }
            result = avcodec_send_packet(codec, packet);
            av_packet_unref(packet);
            if (result < 0 && result != AVERROR(EAGAIN))
                refuse(ffmpeg::errorText(result));
        }
        // Only a file of which nothing at all decodes is unreadable.
        if (framesDecoded == 0 && refused > 0)
            throw AudioFileError(Kind::readFailed, path, lastRefusal);
        return false;
    }

    void takeFrame()
    {
        pendingFrames = 0;
        pendingOffset = 0;
        if (frame->ch_layout.nb_channels != channels) {
            refuse(QStringLiteral("the channel count changes"));
            return;
        }
        const auto format = static_cast<AVSampleFormat>(frame->format);
        const qint64 count = frame->nb_samples;
        const bool planar = av_sample_fmt_is_planar(format);
        for (int c = 0; c < channels; ++c) {
            std::vector<float>& out = pending[static_cast<size_t>(c)];
            if (static_cast<qint64>(out.size()) < count)
                out.resize(static_cast<size_t>(count));
            if (format == AV_SAMPLE_FMT_FLTP) {
                std::memcpy(out.data(), frame->extended_data[c], static_cast<size_t>(count) * sizeof(float));
                continue;
            }
            const uint8_t* data = planar ? frame->extended_data[c] : frame->extended_data[0];
            for (qint64 i = 0; i < count; ++i)
                out[static_cast<size_t>(i)] = sampleAt(data, format, planar ? i : i * channels + c);
        }
        // Priming that the container places before time 0 and leaves to the reader to drop (as a
        // fragmented file's edit list does) is not part of the audio.
        qint64 priming = 0;
        const int64_t start = frame->best_effort_timestamp;
        if (start != AV_NOPTS_VALUE && start < 0) {
            const AVRational timeBase = this->format->streams[stream]->time_base;
            // A time too far before 0 to count in frames (the rescaling overflows) is damage.
            priming = av_rescale_q(-start, timeBase, AVRational { 1, rate });
            if (priming < 0) {
                refuse(QStringLiteral("a frame's time is out of range"));
                return;
            }
        }
        pendingFrames = count;
        pendingOffset = std::min<qint64>(count, priming);
        framesDecoded += count - pendingOffset;
    }

    // Hands out up to `wanted` frames (copied into `block` when given).
    qint64 take(AudioBlock* block, qint64 wanted)
    {
        qint64 got = 0;
        while (got < wanted && position < length) {
            if (pendingOffset == pendingFrames && !decodeNext())
                break;
            const qint64 n = std::min({ wanted - got, pendingFrames - pendingOffset, length - position });
            if (block) {
                // The lists grow with what is read, not with what was asked for.
                for (int c = 0; c < channels; ++c) {
                    std::vector<float>& out = block->channels[static_cast<size_t>(c)];
                    if (static_cast<qint64>(out.size()) < got + n)
                        out.resize(static_cast<size_t>(got + n));
                    std::memcpy(out.data() + got, pending[static_cast<size_t>(c)].data() + pendingOffset,
                        static_cast<size_t>(n) * sizeof(float));
                }
            }
            got += n;
            pendingOffset += n;
            position += n;
        }
        return got;
    }
};

AudioDecoder::AudioDecoder(const QString& path) : impl_(std::make_unique<Impl>(path))
{
    impl_->open();
    if (impl_->length == kUnknownLength) {
        // No trustworthy stated length: count the frames with a second pass.
        Impl counter(path);
        counter.quiet = true;
        counter.open();
        qint64 frames = 0;
        while (counter.decodeNext())
            frames += counter.pendingFrames - counter.pendingOffset;
        impl_->length = frames;
    }
}

AudioDecoder::~AudioDecoder() = default;

const QString& AudioDecoder::path() const
{
    return impl_->path;
}

int AudioDecoder::sampleRate() const
{
    return impl_->rate;
}

int AudioDecoder::channelCount() const
{
    return impl_->channels;
}

qint64 AudioDecoder::length() const
{
    return impl_->length;
}

qint64 AudioDecoder::position() const
{
    return impl_->position;
}

qint64 AudioDecoder::blockFrames() const
{
    return std::clamp<qint64>(impl_->rate * 10LL, 1, kMostBlockFrames);
}

qint64 AudioDecoder::read(AudioBlock& block, qint64 maxFrames)
{
    block.channels.resize(static_cast<size_t>(impl_->channels));
    block.frames = impl_->take(&block, std::max<qint64>(maxFrames, 0));
    return block.frames;
}

qint64 AudioDecoder::skip(qint64 frames)
{
    return impl_->take(nullptr, std::max<qint64>(frames, 0));
}

std::vector<float> decodeMono(const QString& path, int sampleRate)
{
    AudioDecoder decoder(path);
    MonoResampler resampler(decoder.sampleRate(), sampleRate);
    std::vector<float> samples;
    samples.reserve(static_cast<size_t>(std::max<qint64>(0,
        static_cast<qint64>(static_cast<double>(decoder.length()) * sampleRate / std::max(decoder.sampleRate(), 1)) + 1)));
    AudioBlock block;
    while (decoder.read(block, decoder.blockFrames()) > 0)
        resampler.push(block, 0, block.frames, samples);
    resampler.finish(samples);
    return samples;
}

} // namespace kestrove
