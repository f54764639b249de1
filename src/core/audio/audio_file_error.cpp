#include "audio/audio_file_error.h"

#include <QFileInfo>

namespace kestrove {
namespace {

QString textFor(AudioFileError::Kind kind, const QString& name, const QString& detail)
{
    const QString suffix = detail.isEmpty() ? QString() : QStringLiteral(": ") + detail;
    switch (kind) {
    case AudioFileError::Kind::cannotOpen:
        return QStringLiteral("Could not open ") + name + suffix;
    case AudioFileError::Kind::noAudioStream:
        return name + QStringLiteral(" has no audio");
    case AudioFileError::Kind::readFailed:
        return QStringLiteral("Could not read ") + name + suffix;
    case AudioFileError::Kind::cannotWrite:
        return QStringLiteral("Could not write to ") + name + suffix;
    case AudioFileError::Kind::encodingFailed:
        return QStringLiteral("Encoding failed: ") + (detail.isEmpty() ? QStringLiteral("unknown") : detail);
    }
    return {};
}

} // namespace

AudioFileError::AudioFileError(Kind kind, QString path, QString detail)
    : Error(textFor(kind, audioFileName(path), detail)), kind_(kind), path_(std::move(path)),
      detail_(std::move(detail))
{
}

QString audioFileName(const QString& path)
{
    return QFileInfo(path).fileName();
}

} // namespace kestrove
