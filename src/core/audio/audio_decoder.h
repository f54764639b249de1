#pragma once

#include "audio/audio_file_error.h"

#include <QString>
#include <QtGlobal>

#include <memory>
#include <vector>

namespace kestrove {

// Decoded audio, one float list per channel; `frames` of each list are valid.
struct AudioBlock {
    std::vector<std::vector<float>> channels;
    qint64 frames = 0;
};

// Reads any audio file as 32-bit float samples, deinterleaved, at the file's own rate and channel
// count. AAC priming and padding are not part of the audio: the frames read are exactly the
// frames that were encoded (a fragmented file states no length, so its last frame's padding
// stays). A file cut short reads up to where it was cut. A packet that the decoder refuses (a
// damaged byte) is left out and said in the diagnostic log; only a file of which nothing decodes
// is unreadable. A length that the file's bytes cannot hold is not believed: such a file is read
// to its end. Throws AudioFileError (cannotOpen, noAudioStream, readFailed).
class AudioDecoder {
public:
    explicit AudioDecoder(const QString& path);
    ~AudioDecoder();
    AudioDecoder(const AudioDecoder&) = delete;
    AudioDecoder& operator=(const AudioDecoder&) = delete;

    const QString& path() const;
    int sampleRate() const;
    int channelCount() const;
    qint64 length() const;   // frames the file holds
    qint64 position() const; // frames read so far
    // The frames of one read of about ten seconds: what a caller that reads the whole file
    // asks for at a time. Bounded whatever rate the file states.
    qint64 blockFrames() const;

    // Reads the next up-to-`maxFrames` frames into `block` (its lists are reused, and grown to
    // hold the frames read); gives the frames read, 0 at the end.
    qint64 read(AudioBlock& block, qint64 maxFrames);

    // Skips the next `frames` frames (decoding them); gives how many were skipped.
    qint64 skip(qint64 frames);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The whole file down-mixed to one channel at `sampleRate`, e.g. 16 kHz for speech recognition.
std::vector<float> decodeMono(const QString& path, int sampleRate);

} // namespace kestrove
