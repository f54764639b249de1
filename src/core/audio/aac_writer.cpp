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

#include "support/atomic_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace kestrove {
namespace {

using Kind = AudioFileError::Kind;

constexpr int kIoBufferSize = 64 * 1024;

// FFmpeg writes through these into the file: a save file, which takes the target's place on
// commit, or the target itself when fragmented.
int writeToFile(void* opaque, uint8_t* data, int size)
{
    auto* file = static_cast<QFileDevice*>(opaque);
    return file->write(reinterpret_cast<const char*>(data), size) == size ? size : AVERROR(EIO);
}

int64_t seekInFile(void* opaque, int64_t offset, int whence)
{
    auto* file = static_cast<QFileDevice*>(opaque);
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
    std::unique_ptr<QFileDevice> file;
    qint64 syncedTo = -1; // fragmented: how far the file is known to be on the disk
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

    Impl(QString path, Settings wanted) : target(std::move(path)), settings(wanted)
    {
        if (settings.fragmented)
            file = std::make_unique<QFile>(target);
        else
            file = std::make_unique<QSaveFile>(target);
    }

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
        if (!finished && !settings.fragmented)
            static_cast<QSaveFile*>(file.get())->cancelWriting();
    }

    [[noreturn]] void failWrite(const QString& detail = {}) { throw AudioFileError(Kind::cannotWrite, target, detail); }
    [[noreturn]] void failEncode(int code) { throw AudioFileError(Kind::encodingFailed, target, ffmpeg::errorText(code)); }

    // The file, the MPEG-4 muxer writing into it and its one audio stream, not yet described.
    void openContainer()
    {
        ffmpeg::quietLogs();
        // Fragments go to the file system as they complete, not into Qt's buffer.
        const QIODevice::OpenMode mode = settings.fragmented
            ? QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered
            : QIODevice::WriteOnly;
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !file->open(mode))
            failWrite(file->errorString());

        int result = avformat_alloc_output_context2(&format, nullptr, "ipod", nullptr);
        if (result < 0 || !format)
            failWrite(ffmpeg::errorText(result));
        auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferSize));
        io = buffer ? avio_alloc_context(buffer, kIoBufferSize, 1, file.get(), nullptr, writeToFile, seekInFile)
                    : nullptr;
        if (!io) {
            av_free(buffer);
            failWrite(ffmpeg::errorText(AVERROR(ENOMEM)));
        }
        format->pb = io;
        format->flags |= AVFMT_FLAG_CUSTOM_IO;
        stream = avformat_new_stream(format, nullptr);
        if (!stream)
            failWrite(ffmpeg::errorText(AVERROR(ENOMEM)));
        // The edit list that hides the encoder's priming counts in the movie's time scale: in
        // samples, the decoded length is exact (the default, milliseconds, is not).
        av_opt_set_int(format->priv_data, "movie_timescale", settings.sampleRate, 0);
    }

    void open()
    {
        if (settings.sampleRate <= 0 || settings.channels <= 0 || settings.bitRate <= 0)
            throw AudioFileError(Kind::encodingFailed, target, QStringLiteral("unsupported audio settings"));
        openContainer();
        const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_AAC);
        if (!encoder)
            throw AudioFileError(Kind::encodingFailed, target, QStringLiteral("no AAC encoder"));
        codec = avcodec_alloc_context3(encoder);
        frame = av_frame_alloc();
        packet = av_packet_alloc();
        if (!codec || !frame || !packet)
            failEncode(AVERROR(ENOMEM));
        codec->sample_fmt = AV_SAMPLE_FMT_FLTP;
        codec->sample_rate = settings.sampleRate;
        av_channel_layout_default(&codec->ch_layout, settings.channels);
        codec->bit_rate = settings.bitRate;
        codec->profile = FF_PROFILE_AAC_LOW;
        codec->time_base = AVRational { 1, settings.sampleRate };
        if (format->oformat->flags & AVFMT_GLOBALHEADER)
            codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        int result = avcodec_open2(codec, encoder, nullptr);
        if (result < 0)
            failEncode(result);

        stream->time_base = codec->time_base;
        result = avcodec_parameters_from_context(stream->codecpar, codec);
        if (result < 0)
            failEncode(result);
        if (settings.fragmented) {
            // The header goes out with the first fragment, so that it can carry the edit list
            // that hides the priming; each fragment carries its own sample tables, and every
            // packet write hands a completed fragment straight to the file.
            av_opt_set(format->priv_data, "movflags", "delay_moov", 0);
            // Half-second fragments: with the encoder's own delay, a crash still loses under a second.
            av_opt_set_int(format->priv_data, "frag_duration", 500000, 0);
            format->flags |= AVFMT_FLAG_FLUSH_PACKETS;
        }
        result = avformat_write_header(format, nullptr);
        if (result < 0)
            failWrite(ffmpeg::errorText(result));
        headerWritten = true;
        if (settings.fragmented) {
            avio_flush(io);
            syncToDisk();
            // The new file's name too must survive a power cut.
            if (!AtomicFile::flushFolder(QFileInfo(target).absolutePath()))
                failWrite(QStringLiteral("its folder could not be flushed to the disk"));
        }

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

    // Fragmented: puts what reached the file since the last time on the disk.
    void syncToDisk()
    {
        if (io->error < 0)
            failWrite(ffmpeg::errorText(io->error));
        if (file->pos() == syncedTo)
            return;
        int result = 0;
        do {
            result = ::fdatasync(file->handle());
        } while (result != 0 && errno == EINTR);
        if (result != 0)
            failWrite(QString::fromLocal8Bit(std::strerror(errno)));
        syncedTo = file->pos();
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
            if (settings.fragmented)
                syncToDisk();
        }
        if (result != AVERROR(EAGAIN) && result != AVERROR_EOF)
            failEncode(result);
    }

    // Ends the muxer and puts the file in place of the target (fragmented: on the disk).
    void complete()
    {
        const int result = av_write_trailer(format);
        headerWritten = false;
        if (result < 0)
            failWrite(ffmpeg::errorText(result));
        avio_flush(io);
        if (io->error < 0)
            failWrite(ffmpeg::errorText(io->error));
        if (settings.fragmented) {
            syncToDisk();
            file->close();
        } else if (!static_cast<QSaveFile*>(file.get())->commit()) {
            failWrite(file->errorString());
        }
        finished = true;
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
    d.complete();
}

namespace {

// The first audio stream of a file opened for reading, with a decoder for checking its packets.
struct PacketSource {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVFrame* frame = nullptr;
    int stream = -1;

    ~PacketSource()
    {
        av_frame_free(&frame);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }

    bool open(const QString& path)
    {
        ffmpeg::quietLogs();
        const QByteArray url = ffmpeg::fileUrl(path);
        const AVCodec* decoder = nullptr;
        if (avformat_open_input(&format, url.constData(), nullptr, nullptr) < 0
            || avformat_find_stream_info(format, nullptr) < 0
            || (stream = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0)) < 0 || !decoder)
            return false;
        codec = avcodec_alloc_context3(decoder);
        frame = av_frame_alloc();
        return codec && frame && avcodec_parameters_to_context(codec, format->streams[stream]->codecpar) >= 0
            && avcodec_open2(codec, decoder, nullptr) >= 0;
    }

    // Whether the packet decodes; what it decodes to is dropped.
    bool decodes(const AVPacket* packet)
    {
        if (avcodec_send_packet(codec, packet) < 0)
            return false;
        int result = 0;
        while ((result = avcodec_receive_frame(codec, frame)) >= 0)
            av_frame_unref(frame);
        return result == AVERROR(EAGAIN) || result == AVERROR_EOF;
    }
};

} // namespace

bool AacWriter::copyUnchanged(const QString& source, const QString& target, Settings settings)
{
    PacketSource input;
    if (!input.open(source))
        return false;
    const AVStream* from = input.format->streams[input.stream];
    const AVCodecParameters* audio = from->codecpar;
    const qint64 bitRate = audio->bit_rate;
    if (audio->codec_id != AV_CODEC_ID_AAC || audio->profile != FF_PROFILE_AAC_LOW
        || audio->ch_layout.nb_channels != settings.channels || audio->sample_rate != settings.sampleRate
        || bitRate <= 0 || std::abs(bitRate - settings.bitRate) * 20 > settings.bitRate)
        return false;

    settings.fragmented = false;
    Impl d(target, settings);
    d.openContainer();
    d.packet = av_packet_alloc();
    if (!d.packet)
        d.failWrite(ffmpeg::errorText(AVERROR(ENOMEM)));
    int result = avcodec_parameters_copy(d.stream->codecpar, audio);
    if (result < 0)
        d.failWrite(ffmpeg::errorText(result));
    d.stream->codecpar->codec_tag = 0;
    d.stream->time_base = AVRational { 1, settings.sampleRate };
    result = avformat_write_header(d.format, nullptr);
    if (result < 0)
        d.failWrite(ffmpeg::errorText(result));
    d.headerWritten = true;

    while ((result = av_read_frame(input.format, d.packet)) >= 0) {
        if (d.packet->stream_index != input.stream) {
            av_packet_unref(d.packet);
            continue;
        }
        // A damaged packet is left to a fresh encode, which drops it.
        if (!input.decodes(d.packet))
            return false;
        d.packet->stream_index = d.stream->index;
        d.packet->pos = -1;
        av_packet_rescale_ts(d.packet, from->time_base, d.stream->time_base);
        result = av_interleaved_write_frame(d.format, d.packet);
        if (result < 0)
            d.failWrite(ffmpeg::errorText(result));
    }
    if (result != AVERROR_EOF)
        return false;
    d.complete();
    return true;
}

} // namespace kestrove
