#include "audio/aac_writer.h"

#include "audio/ffmpeg_support.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
}

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdio>

namespace kestrove {
namespace {

using Kind = AudioFileError::Kind;

constexpr int kIoBufferSize = 64 * 1024;

// FFmpeg writes through these into the save file, which takes the target's place on commit.
int writeToFile(void* opaque, uint8_t* data, int size)
{
    auto* file = static_cast<QSaveFile*>(opaque);
    return file->write(reinterpret_cast<const char*>(data), size) == size ? size : AVERROR(EIO);
}

int64_t seekInFile(void* opaque, int64_t offset, int whence)
{
    auto* file = static_cast<QSaveFile*>(opaque);
    if (whence & AVSEEK_SIZE)
        return file->size();
    qint64 position = offset;
    switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET:
        break;
    case SEEK_CUR:
        position += file->pos();
        break;
    case SEEK_END:
        position += file->size();
        break;
    default:
        return AVERROR(EINVAL);
    }
    return file->seek(position) ? position : AVERROR(EIO);
}

} // namespace

struct AacWriter::Impl {
    QString target;
    Settings settings;
    QSaveFile file;
    AVFormatContext* format = nullptr;
    AVIOContext* io = nullptr;
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    AVAudioFifo* fifo = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    qint64 framesIn = 0;
    qint64 nextPts = 0;
    bool headerWritten = false;
    bool finished = false;

    Impl(QString path, Settings wanted) : target(std::move(path)), settings(wanted), file(target) { }

    ~Impl()
    {
        // An abandoned file still ends its muxer, which frees the muxer's own state.
        if (headerWritten && !finished)
            av_write_trailer(format);
        av_packet_free(&packet);
        av_frame_free(&frame);
        if (fifo)
            av_audio_fifo_free(fifo);
        avcodec_free_context(&codec);
        avformat_free_context(format);
        if (io) {
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
        if (!finished)
            file.cancelWriting();
    }

    [[noreturn]] void failWrite(const QString& detail = {}) { throw AudioFileError(Kind::cannotWrite, target, detail); }
    [[noreturn]] void failEncode(int code) { throw AudioFileError(Kind::encodingFailed, target, ffmpeg::errorText(code)); }

    void open()
    {
        ffmpeg::quietLogs();
        if (settings.sampleRate <= 0 || settings.channels <= 0 || settings.bitRate <= 0)
            throw AudioFileError(Kind::encodingFailed, target, QStringLiteral("unsupported audio settings"));
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !file.open(QIODevice::WriteOnly))
            failWrite(file.errorString());

        int result = avformat_alloc_output_context2(&format, nullptr, "ipod", nullptr);
        if (result < 0 || !format)
            failWrite(ffmpeg::errorText(result));
        auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferSize));
        io = buffer ? avio_alloc_context(buffer, kIoBufferSize, 1, &file, nullptr, writeToFile, seekInFile) : nullptr;
        if (!io) {
            av_free(buffer);
            failWrite(ffmpeg::errorText(AVERROR(ENOMEM)));
        }
        format->pb = io;
        format->flags |= AVFMT_FLAG_CUSTOM_IO;

        const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_AAC);
        if (!encoder)
            throw AudioFileError(Kind::encodingFailed, target, QStringLiteral("no AAC encoder"));
        codec = avcodec_alloc_context3(encoder);
        stream = avformat_new_stream(format, nullptr);
        frame = av_frame_alloc();
        packet = av_packet_alloc();
        if (!codec || !stream || !frame || !packet)
            failEncode(AVERROR(ENOMEM));
        codec->sample_fmt = AV_SAMPLE_FMT_FLTP;
        codec->sample_rate = settings.sampleRate;
        av_channel_layout_default(&codec->ch_layout, settings.channels);
        codec->bit_rate = settings.bitRate;
        codec->profile = FF_PROFILE_AAC_LOW;
        codec->time_base = AVRational { 1, settings.sampleRate };
        if (format->oformat->flags & AVFMT_GLOBALHEADER)
            codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        result = avcodec_open2(codec, encoder, nullptr);
        if (result < 0)
            failEncode(result);

        stream->time_base = codec->time_base;
        result = avcodec_parameters_from_context(stream->codecpar, codec);
        if (result < 0)
            failEncode(result);
        // The edit list that hides the encoder's priming counts in the movie's time scale: in
        // samples, the decoded length is exact (the default, milliseconds, is not).
        av_opt_set_int(format->priv_data, "movie_timescale", settings.sampleRate, 0);
        result = avformat_write_header(format, nullptr);
        if (result < 0)
            failWrite(ffmpeg::errorText(result));
        headerWritten = true;

        fifo = av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, settings.channels, codec->frame_size);
        frame->format = AV_SAMPLE_FMT_FLTP;
        frame->nb_samples = codec->frame_size;
        frame->sample_rate = settings.sampleRate;
        result = fifo ? av_channel_layout_copy(&frame->ch_layout, &codec->ch_layout) : AVERROR(ENOMEM);
        if (result >= 0)
            result = av_frame_get_buffer(frame, 0);
        if (result < 0)
            failEncode(result);
    }

    // Sends one frame (none: flush) and writes every packet the encoder has ready.
    void encode(AVFrame* input)
    {
        int result = avcodec_send_frame(codec, input);
        if (result < 0)
            failEncode(result);
        while ((result = avcodec_receive_packet(codec, packet)) >= 0) {
            packet->stream_index = stream->index;
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            result = av_interleaved_write_frame(format, packet);
            if (result < 0)
                failWrite(ffmpeg::errorText(result));
        }
        if (result != AVERROR(EAGAIN) && result != AVERROR_EOF)
            failEncode(result);
    }

    void encodeFromFifo(int count)
    {
        int result = av_frame_make_writable(frame);
        if (result < 0)
            failEncode(result);
        frame->nb_samples = count;
        if (av_audio_fifo_read(fifo, reinterpret_cast<void**>(frame->data), count) < count)
            failEncode(AVERROR(EIO));
        frame->pts = nextPts;
        nextPts += count;
        encode(frame);
    }
};

AacWriter::AacWriter(const QString& target, Settings settings) : impl_(std::make_unique<Impl>(target, settings))
{
    impl_->open();
}

AacWriter::~AacWriter() = default;

const AacWriter::Settings& AacWriter::settings() const
{
    return impl_->settings;
}

qint64 AacWriter::framesWritten() const
{
    return impl_->framesIn;
}

void AacWriter::write(const float* const* channels, qint64 frames)
{
    Impl& d = *impl_;
    if (d.finished)
        throw AudioFileError(Kind::cannotWrite, d.target, QStringLiteral("the file is already complete"));
    const int frameSize = d.codec->frame_size;
    // The FIFO takes at most an int of frames at a time.
    constexpr qint64 kPiece = 1 << 20;
    for (qint64 done = 0; done < frames;) {
        const int n = static_cast<int>(std::min(kPiece, frames - done));
        std::vector<void*> pointers(static_cast<size_t>(d.settings.channels));
        for (int c = 0; c < d.settings.channels; ++c)
            pointers[static_cast<size_t>(c)] = const_cast<float*>(channels[c] + done);
        if (av_audio_fifo_write(d.fifo, pointers.data(), n) < n)
            d.failEncode(AVERROR(ENOMEM));
        done += n;
        d.framesIn += n;
        while (av_audio_fifo_size(d.fifo) >= frameSize)
            d.encodeFromFifo(frameSize);
    }
}

void AacWriter::finish()
{
    Impl& d = *impl_;
    if (d.finished)
        return;
    if (const int rest = av_audio_fifo_size(d.fifo); rest > 0)
        d.encodeFromFifo(rest);
    d.encode(nullptr);
    int result = av_write_trailer(d.format);
    d.headerWritten = false;
    if (result < 0)
        d.failWrite(ffmpeg::errorText(result));
    avio_flush(d.io);
    if (d.io->error < 0)
        d.failWrite(ffmpeg::errorText(d.io->error));
    if (!d.file.commit())
        d.failWrite(d.file.errorString());
    d.finished = true;
}

} // namespace kestrove
