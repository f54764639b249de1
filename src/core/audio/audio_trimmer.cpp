#include "audio/audio_trimmer.h"

#include "audio/aac_writer.h"
#include "audio/audio_decoder.h"
#include "audio/audio_resampler.h"
#include "support/background.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace kestrove {
namespace {

using FileKind = AudioFileError::Kind;

constexpr qint64 kAacPacketFrames = 1024;

// Cut points fall on whole 1/600 s: a time in ticks, rounded to the nearest.
qint64 ticks(double seconds)
{
    return std::llround(seconds * 600.0);
}

// The first sample frame at or after a tick, rounded to the nearest.
qint64 frameAtTick(qint64 tick, qint64 rate)
{
    return tick <= 0 ? 0 : (tick * rate * 2 + 600) / 1200;
}

} // namespace

AudioTrimmerError::AudioTrimmerError(Kind kind, QString payload)
    : Error(kind == Kind::noAudioTrack       ? QStringLiteral("No audio track in ") + audioFileName(payload)
            : kind == Kind::cannotWrite      ? QStringLiteral("Could not write to ") + audioFileName(payload)
                                             : QStringLiteral("Encoding failed: ") + payload),
      kind_(kind), payload_(std::move(payload))
{
}

QCoro::Task<void> AudioTrimmer::write(TrimPlan plan, QString source, QString target, std::stop_token stop) const
{
    auto work = [settings = *this, plan = std::move(plan), source = std::move(source), target = std::move(target),
                    stop] { settings.writeNow(plan, source, target, stop); };
    co_await inBackground(std::move(work));
}

void AudioTrimmer::writeNow(const TrimPlan& plan, const QString& source, const QString& target, std::stop_token stop) const
{
    std::unique_ptr<AudioDecoder> decoder;
    try {
        decoder = std::make_unique<AudioDecoder>(source);
    } catch (const AudioFileError& error) {
        if (error.kind() == FileKind::noAudioStream)
            throw AudioTrimmerError::noAudioTrack(source);
        throw;
    }
    const qint64 rate = decoder->sampleRate();
    const int outputRate = static_cast<int>(std::lround(sampleRate));
    if (rate <= 0 || decoder->channelCount() <= 0)
        throw AudioTrimmerError::noAudioTrack(source);

    try {
        const AacWriter::Settings settings { outputRate, 1, bitRate };
        // A plan that keeps the whole of a recording already encoded as the target would be
        // encoded has its packets copied: a second encode would only lose quality and time.
        // (A fragmented file's stated length may count the encoder's priming, one packet.)
        if (plan.segments.size() == 1 && ticks(plan.segments.front().start) <= 0
            && frameAtTick(ticks(plan.segments.front().end), rate) + kAacPacketFrames >= decoder->length()) {
            decoder.reset();
            if (AacWriter::copyUnchanged(source, target, settings))
                return;
            decoder = std::make_unique<AudioDecoder>(source);
        }
        AacWriter writer(target, settings);
        MonoResampler resampler(static_cast<int>(rate), outputRate);
        AudioBlock block;
        std::vector<float> out;
        const qint64 blockFrames = decoder->blockFrames();
        for (const TrimPlan::Segment& segment : plan.segments) {
            const qint64 startTick = ticks(segment.start);
            const qint64 durationTicks = ticks(segment.end - segment.start);
            if (durationTicks <= 0)
                continue;
            const qint64 from = frameAtTick(startTick, rate);
            // A segment may run past the end of the file; the part beyond adds nothing.
            const qint64 to = std::min(frameAtTick(startTick + durationTicks, rate), decoder->length());
            if (from < decoder->position()) // only when rounding makes neighbours overlap
                decoder = std::make_unique<AudioDecoder>(source);
            decoder->skip(from - decoder->position());
            while (decoder->position() < to) {
                if (stop.stop_requested())
                    throw Stopped();
                const qint64 n = decoder->read(block, std::min(blockFrames, to - decoder->position()));
                if (n == 0)
                    break;
                resampler.push(block, 0, n, out);
                writer.writeMono(out.data(), static_cast<qint64>(out.size()));
                out.clear();
            }
        }
        resampler.finish(out);
        writer.writeMono(out.data(), static_cast<qint64>(out.size()));
        writer.finish();
    } catch (const AudioFileError& error) {
        switch (error.kind()) {
        case FileKind::cannotWrite:
            throw AudioTrimmerError::cannotWrite(target);
        case FileKind::encodingFailed:
            throw AudioTrimmerError::encodingFailed(error.detail());
        default:
            throw AudioTrimmerError::encodingFailed(error.userText());
        }
    }
}

} // namespace kestrove
