#pragma once

#include "audio/audio_file_error.h"

#include <QString>
#include <QtGlobal>

#include <memory>

namespace kestrove {

// Writes AAC-LC audio into an MPEG-4 audio file (.m4a). Takes buffers of any size. The target is
// replaced only when finish() completes: until then it is left as it was, and a writer dropped
// unfinished leaves no trace. Throws AudioFileError (cannotWrite, encodingFailed).
//
// A fragmented writer is for recordings that must survive a crash: it creates the target at once
// (failing when a file of that name exists) and writes it as fragments of half a second, each
// flushed to the disk as it completes, so a kill or a power cut loses less than the last second.
// finish() completes the file; a writer dropped unfinished leaves what it has written. Read back,
// such a file may end with the padding of the encoder's last frame (under 1,024 frames).
class AacWriter {
public:
    struct Settings {
        int sampleRate = 44100;
        int channels = 1;
        int bitRate = 64000;
        bool fragmented = false;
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

    // Copies the audio of `source` into `target` as it is, without decoding and encoding it again,
    // when it is already what a writer of `settings` makes: AAC-LC at that rate and channel count,
    // on average within 5 % of that bit rate, with every packet decoding. Gives false, leaving the
    // target as it was, when it is not (or cannot be read). The target is never fragmented.
    // Throws AudioFileError (cannotWrite).
    static bool copyUnchanged(const QString& source, const QString& target, Settings settings);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace kestrove
