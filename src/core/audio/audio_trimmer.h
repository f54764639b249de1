#pragma once

#include "audio/trim_plan.h"
#include "support/error.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <stop_token>

namespace kestrove {

class AudioTrimmerError : public Error {
public:
    enum class Kind {
        noAudioTrack,   // payload: the file without audio
        cannotWrite,    // payload: the target
        encodingFailed, // payload: what went wrong
    };

    AudioTrimmerError(Kind kind, QString payload);

    static AudioTrimmerError noAudioTrack(QString path) { return { Kind::noAudioTrack, std::move(path) }; }
    static AudioTrimmerError cannotWrite(QString path) { return { Kind::cannotWrite, std::move(path) }; }
    static AudioTrimmerError encodingFailed(QString text) { return { Kind::encodingFailed, std::move(text) }; }

    Kind kind() const { return kind_; }
    const QString& payload() const { return payload_; }

private:
    Kind kind_;
    QString payload_;
};

// Writes the kept stretches of a recording back to back as mono AAC in an .m4a file.
struct AudioTrimmer {
    double sampleRate = 44100.0;
    int bitRate = 64000;

    // On the background pool. Throws AudioTrimmerError, or the audio layer's AudioFileError when the
    // source cannot be opened, or Stopped once `stop` is asked. The target is replaced only by a
    // complete file.
    QCoro::Task<void> write(TrimPlan plan, QString source, QString target, std::stop_token stop = {}) const;

    // The same, blocking the calling thread.
    void writeNow(const TrimPlan& plan, const QString& source, const QString& target, std::stop_token stop = {}) const;
};

} // namespace kestrove
