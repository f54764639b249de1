#include "audio/recording_joiner.h"

#include "audio/aac_writer.h"
#include "audio/audio_decoder.h"
#include "audio/audio_resampler.h"
#include "audio/audio_trimmer.h"
#include "support/background.h"
#include "support/diagnostic_log.h"

#include <memory>
#include <optional>

namespace kestrove::RecordingJoiner {
namespace {

// The recording's decoder, or none when it holds no readable audio (a stint killed before its
// first fragment is an empty file): the visit is joined from the rest.
std::unique_ptr<AudioDecoder> openAudio(const QString& path)
{
    try {
        auto decoder = std::make_unique<AudioDecoder>(path);
        if (decoder->sampleRate() > 0 && decoder->channelCount() > 0)
            return decoder;
    } catch (const AudioFileError& error) {
        if (error.kind() != AudioFileError::Kind::noAudioStream)
            diagnose(QStringLiteral("join: left out %1, no readable audio (%2)").arg(audioFileName(path), error.userText()));
    }
    return nullptr;
}

// The next block of the recording; 0 at its end, and where the rest of it cannot be read.
qint64 readOn(AudioDecoder& decoder, AudioBlock& block)
{
    try {
        return decoder.read(block, decoder.blockFrames());
    } catch (const AudioFileError& error) {
        if (error.kind() != AudioFileError::Kind::readFailed)
            throw;
        diagnose(QStringLiteral("join: left out the rest of %1 (%2)").arg(audioFileName(decoder.path()), error.userText()));
        return 0;
    }
}

} // namespace

QCoro::Task<QString> join(QStringList recordings, QString target)
{
    auto work = [recordings = std::move(recordings), target = std::move(target)] { return joinNow(recordings, target); };
    co_return co_await inBackground(std::move(work));
}

QString joinNow(const QStringList& recordings, const QString& target)
{
    if (recordings.isEmpty())
        throw AudioTrimmerError::noAudioTrack(target);
    if (recordings.size() == 1)
        return recordings.first();

    std::optional<AacWriter> writer;
    try {
        AudioBlock block;
        std::vector<float> out;
        for (const QString& recording : recordings) {
            const std::unique_ptr<AudioDecoder> decoder = openAudio(recording);
            if (!decoder)
                continue;
            // The first recording with audio sets the rate; the others are brought to it.
            if (!writer)
                writer.emplace(target, AacWriter::Settings { decoder->sampleRate(), 1 });
            MonoResampler resampler(decoder->sampleRate(), writer->settings().sampleRate);
            while (readOn(*decoder, block) > 0) {
                resampler.push(block, 0, block.frames, out);
                writer->writeMono(out.data(), static_cast<qint64>(out.size()));
                out.clear();
            }
            resampler.finish(out);
            writer->writeMono(out.data(), static_cast<qint64>(out.size()));
            out.clear();
        }
        if (!writer)
            throw AudioTrimmerError::noAudioTrack(target);
        writer->finish();
    } catch (const AudioFileError& error) {
        if (error.kind() == AudioFileError::Kind::cannotWrite)
            throw AudioTrimmerError::cannotWrite(target);
        throw;
    }
    return target;
}

bool hasAudio(const QString& recording)
{
    const std::unique_ptr<AudioDecoder> decoder = openAudio(recording);
    AudioBlock block;
    return decoder && readOn(*decoder, block) > 0;
}

} // namespace kestrove::RecordingJoiner
