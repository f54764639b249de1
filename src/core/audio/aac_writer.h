#pragma once

#include "audio/audio_file_error.h"

#include <QString>
#include <QtGlobal>

#include <memory>

namespace kestrove {

// Writes AAC-LC audio into an MPEG-4 audio file (.m4a). Takes buffers of any size. The target is
// replaced only when finish() completes: until then it is left as it was, and a writer dropped
// unfinished leaves no trace. Throws AudioFileError (cannotWrite, encodingFailed).
class AacWriter {
public:
    struct Settings {
        int sampleRate = 44100;
        int channels = 1;
        int bitRate = 64000;
    };

    AacWriter(const QString& target, Settings settings);
    ~AacWriter();
    AacWriter(const AacWriter&) = delete;
    AacWriter& operator=(const AacWriter&) = delete;

    const Settings& settings() const;

    // `channels` points at one list per channel, each holding `frames` samples.
    void write(const float* const* channels, qint64 frames);
    void writeMono(const float* samples, qint64 frames) { write(&samples, frames); }

    // Encodes what is left, completes the file and puts it in place of the target.
    void finish();

    qint64 framesWritten() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace kestrove
