// FFmpeg, loaded on its first use instead of with the program. Its libraries pull in some hundred
// others (every codec's and protocol's), whose loading took about a third of a second of each
// start; the audio layer needs them only once there is audio to read or write.
//
// Each FFmpeg function the audio layer calls is defined here with the header's own declaration, and
// calls the library's function, found on the first call. A function missing below fails the link.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mathematics.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

#include <QtGlobal>

#include <dlfcn.h>

namespace {

// The order is shared with the array in handle(), which uses the enumerator's value as its index:
// format is 2, and handles[2] is libavformat. A library added or moved here needs the same place
// there, or names would be looked up in the wrong library.
enum class Library { util, codec, format, resample };

// Never returns null, because a library that does not load ends the program through qFatal. So
// handle() and symbol() pass the result on without checking it.
void* openLibrary(const char* name)
{
    // RTLD_LAZY leaves the library's own function references unresolved until each is first
    // called, which keeps the load short. RTLD_LOCAL keeps its symbols out of the lookups of
    // libraries loaded later, so the wrappers reach them through this handle alone.
    void* opened = dlopen(name, RTLD_LAZY | RTLD_LOCAL);
    // dlerror() describes the latest failure of the dl functions, so it is read before any other
    // such call is made.
    if (!opened)
        qFatal("Could not load %s: %s", name, dlerror());
    // The handle is never passed to dlclose: each wrapper keeps a function pointer into the
    // library in a static, and those must stay good until the process ends.
    return opened;
}

// Whichever wrapper runs first pays for loading all four libraries; quietLogs() alone does so if
// it comes first. The array is a function's static, so it is filled once even when several threads
// make their first call together, the others waiting for it. AV_STRINGIFY turns the header's major
// version into text that joins the literal before it: a major of 7 would give "libavutil.so.7".
void* handle(Library library)
{
    // All four at the first call (each of the others needs libavutil, and libavformat needs
    // libavcodec), each by the name the headers were built against, so the two always agree.
    static void* const handles[] = {
        openLibrary("libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR)),
        openLibrary("libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR)),
        openLibrary("libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR)),
        openLibrary("libswresample.so." AV_STRINGIFY(LIBSWRESAMPLE_VERSION_MAJOR)),
    };
    // Once the array is filled, a call is no more than this indexing.
    return handles[int(library)];
}

// Runs once for each wrapper, on that wrapper's first call, and opens the libraries through
// handle() if none has run before. Like openLibrary(), it never returns null.
void* symbol(Library library, const char* name)
{
    // The search covers the given library and those it depends on, not the program itself. That
    // matters because the program defines functions of the same names: a search of the global
    // scope could find the wrapper, which would then call itself without end.
    void* found = dlsym(handle(library), name);
    // A name the installed library lacks ends the program when that function is first called, not
    // at startup, so a seldom used function can hide the mismatch for long.
    if (!found)
        qFatal("FFmpeg has no %s", name);
    // Untyped here; the macro casts it to the pointer type of the header's declaration, so the
    // signature called is the one compiled against.
    return found;
}

// The result type of a function pointer's type. Some FFmpeg functions carry attributes (allocation,
// unused results) that such a type drops, which the definitions below need not repeat.
#pragma GCC diagnostic ignored "-Wignored-attributes"
template <typename Function>
struct Result;
// Matches a pointer to a function with a fixed parameter list and picks out what it returns: for
// av_malloc the pointer type is void* (*)(size_t), so type is void*. The macro needs this to write
// the return type ahead of the name without having it repeated in each entry. The general template
// has no definition, so a function with variable arguments does not match and fails to compile.
template <typename R, typename... Arguments>
struct Result<R (*)(Arguments...)> {
    using type = R;
};

} // namespace

// Defines `name` with the parameters `parameters` to call the library's own, passing `arguments`.
#define KESTROVE_FFMPEG(library, name, parameters, arguments)                                                         \
    extern "C" Result<decltype(&::name)>::type name parameters                                                         \
    {                                                                                                                  \
        static const auto call = reinterpret_cast<decltype(&::name)>(symbol(Library::library, #name));                 \
        return call arguments;                                                                                         \
    }

// Each entry becomes a function with C linkage: this one looks up "av_audio_fifo_alloc" in
// Library::util on its first call, keeps the pointer in a static and from then on only calls
// through it. The brackets around the two lists keep their commas from splitting them into further
// macro arguments. Parameter types that differ from the header's conflict with its declaration and
// do not compile, but the order of the passed arguments is checked by type alone: swapping from
// and to in av_rescale_q, both AVRational, would compile and give wrong times.
KESTROVE_FFMPEG(util, av_audio_fifo_alloc, (AVSampleFormat format, int channels, int samples), (format, channels, samples))
KESTROVE_FFMPEG(util, av_audio_fifo_free, (AVAudioFifo * fifo), (fifo))
KESTROVE_FFMPEG(util, av_audio_fifo_read, (AVAudioFifo * fifo, void** data, int samples), (fifo, data, samples))
KESTROVE_FFMPEG(util, av_audio_fifo_size, (AVAudioFifo * fifo), (fifo))
KESTROVE_FFMPEG(util, av_audio_fifo_write, (AVAudioFifo * fifo, void** data, int samples), (fifo, data, samples))
KESTROVE_FFMPEG(util, av_channel_layout_copy, (AVChannelLayout * to, const AVChannelLayout* from), (to, from))
KESTROVE_FFMPEG(util, av_channel_layout_default, (AVChannelLayout * layout, int channels), (layout, channels))
KESTROVE_FFMPEG(util, av_frame_alloc, (), ())
KESTROVE_FFMPEG(util, av_frame_free, (AVFrame * *frame), (frame))
KESTROVE_FFMPEG(util, av_frame_get_buffer, (AVFrame * frame, int align), (frame, align))
KESTROVE_FFMPEG(util, av_frame_make_writable, (AVFrame * frame), (frame))
KESTROVE_FFMPEG(util, av_frame_unref, (AVFrame * frame), (frame))
KESTROVE_FFMPEG(util, av_free, (void* pointer), (pointer))
KESTROVE_FFMPEG(util, av_freep, (void* pointer), (pointer))
KESTROVE_FFMPEG(util, av_log_set_level, (int level), (level))
KESTROVE_FFMPEG(util, av_malloc, (size_t size), (size))
KESTROVE_FFMPEG(util, av_opt_set, (void* object, const char* name, const char* value, int flags), (object, name, value, flags))
KESTROVE_FFMPEG(util, av_opt_set_int, (void* object, const char* name, int64_t value, int flags), (object, name, value, flags))
KESTROVE_FFMPEG(util, av_rescale_q, (int64_t value, AVRational from, AVRational to), (value, from, to))
KESTROVE_FFMPEG(util, av_rescale_q_rnd, (int64_t value, AVRational from, AVRational to, AVRounding rounding),
    (value, from, to, rounding))
KESTROVE_FFMPEG(util, av_sample_fmt_is_planar, (AVSampleFormat format), (format))
KESTROVE_FFMPEG(util, av_strerror, (int code, char* text, size_t size), (code, text, size))

KESTROVE_FFMPEG(codec, av_get_bits_per_sample, (AVCodecID codec), (codec))
KESTROVE_FFMPEG(codec, av_packet_alloc, (), ())
KESTROVE_FFMPEG(codec, av_packet_free, (AVPacket * *packet), (packet))
KESTROVE_FFMPEG(codec, av_packet_rescale_ts, (AVPacket * packet, AVRational from, AVRational to), (packet, from, to))
KESTROVE_FFMPEG(codec, av_packet_unref, (AVPacket * packet), (packet))
KESTROVE_FFMPEG(codec, avcodec_alloc_context3, (const AVCodec* codec), (codec))
KESTROVE_FFMPEG(codec, avcodec_find_encoder, (AVCodecID codec), (codec))
KESTROVE_FFMPEG(codec, avcodec_flush_buffers, (AVCodecContext * context), (context))
KESTROVE_FFMPEG(codec, avcodec_free_context, (AVCodecContext * *context), (context))
KESTROVE_FFMPEG(codec, avcodec_open2, (AVCodecContext * context, const AVCodec* codec, AVDictionary** options),
    (context, codec, options))
KESTROVE_FFMPEG(codec, avcodec_parameters_copy, (AVCodecParameters * to, const AVCodecParameters* from), (to, from))
KESTROVE_FFMPEG(codec, avcodec_parameters_from_context, (AVCodecParameters * to, const AVCodecContext* from),
    (to, from))
KESTROVE_FFMPEG(codec, avcodec_parameters_to_context, (AVCodecContext * to, const AVCodecParameters* from), (to, from))
KESTROVE_FFMPEG(codec, avcodec_receive_frame, (AVCodecContext * context, AVFrame* frame), (context, frame))
KESTROVE_FFMPEG(codec, avcodec_receive_packet, (AVCodecContext * context, AVPacket* packet), (context, packet))
KESTROVE_FFMPEG(codec, avcodec_send_frame, (AVCodecContext * context, const AVFrame* frame), (context, frame))
KESTROVE_FFMPEG(codec, avcodec_send_packet, (AVCodecContext * context, const AVPacket* packet), (context, packet))

KESTROVE_FFMPEG(format, av_find_best_stream,
    (AVFormatContext * context, AVMediaType type, int wanted, int related, const AVCodec** decoder, int flags),
    (context, type, wanted, related, decoder, flags))
KESTROVE_FFMPEG(format, av_interleaved_write_frame, (AVFormatContext * context, AVPacket* packet), (context, packet))
KESTROVE_FFMPEG(format, av_read_frame, (AVFormatContext * context, AVPacket* packet), (context, packet))
KESTROVE_FFMPEG(format, av_write_trailer, (AVFormatContext * context), (context))
KESTROVE_FFMPEG(format, avformat_alloc_output_context2,
    (AVFormatContext * *context, const AVOutputFormat* format, const char* name, const char* file),
    (context, format, name, file))
KESTROVE_FFMPEG(format, avformat_close_input, (AVFormatContext * *context), (context))
KESTROVE_FFMPEG(format, avformat_find_stream_info, (AVFormatContext * context, AVDictionary** options), (context, options))
KESTROVE_FFMPEG(format, avformat_free_context, (AVFormatContext * context), (context))
KESTROVE_FFMPEG(format, avformat_new_stream, (AVFormatContext * context, const AVCodec* codec), (context, codec))
KESTROVE_FFMPEG(format, avformat_open_input,
    (AVFormatContext * *context, const char* url, const AVInputFormat* format, AVDictionary** options),
    (context, url, format, options))
KESTROVE_FFMPEG(format, avformat_write_header, (AVFormatContext * context, AVDictionary** options), (context, options))
KESTROVE_FFMPEG(format, avio_alloc_context,
    (unsigned char* buffer, int size, int writable, void* opaque, int (*read)(void*, uint8_t*, int),
        int (*write)(void*, uint8_t*, int), int64_t (*seek)(void*, int64_t, int)),
    (buffer, size, writable, opaque, read, write, seek))
KESTROVE_FFMPEG(format, avio_context_free, (AVIOContext * *context), (context))
KESTROVE_FFMPEG(format, avio_flush, (AVIOContext * context), (context))
KESTROVE_FFMPEG(format, avio_size, (AVIOContext * context), (context))

KESTROVE_FFMPEG(resample, swr_alloc_set_opts2,
    (SwrContext * *context, AVChannelLayout* outLayout, AVSampleFormat outFormat, int outRate,
        AVChannelLayout* inLayout, AVSampleFormat inFormat, int inRate, int logOffset, void* logContext),
    (context, outLayout, outFormat, outRate, inLayout, inFormat, inRate, logOffset, logContext))
KESTROVE_FFMPEG(resample, swr_convert, (SwrContext * context, uint8_t** out, int outCount, const uint8_t** in, int inCount),
    (context, out, outCount, in, inCount))
KESTROVE_FFMPEG(resample, swr_free, (SwrContext * *context), (context))
KESTROVE_FFMPEG(resample, swr_get_out_samples, (SwrContext * context, int samples), (context, samples))
KESTROVE_FFMPEG(resample, swr_init, (SwrContext * context), (context))
