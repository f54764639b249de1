#pragma once

#include "support/error.h"

#include <QString>

namespace kestrove {

// An audio file that the audio layer could not open, read or write. Texts name the file only.
class AudioFileError : public Error {
public:
    enum class Kind {
        cannotOpen,     // missing, unreadable or not a media file
        noAudioStream,  // a media file without any audio
        readFailed,     // decoding stopped part-way
        cannotWrite,    // the target could not be created or completed
        encodingFailed, // the encoder refused the audio
    };

    AudioFileError(Kind kind, QString path, QString detail = {});

    Kind kind() const { return kind_; }
    const QString& path() const { return path_; }
    const QString& detail() const { return detail_; }

private:
    Kind kind_;
    QString path_;
    QString detail_;
};

// The last path component, as every audio error text names a file.
QString audioFileName(const QString& path);

} // namespace kestrove
