#pragma once

// Private to the audio layer: the only place outside its .cpp files that sees FFmpeg.

extern "C" {
#include <libavutil/error.h>
#include <libavutil/log.h>
}

#include <QByteArray>
#include <QFileInfo>
#include <QString>

namespace kestrove::ffmpeg {

inline QString errorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

// FFmpeg reports through our errors, never on its own: the system's only log is the diagnostic log.
inline void quietLogs()
{
    static const bool once = (av_log_set_level(AV_LOG_QUIET), true);
    (void)once;
}

// A local path as FFmpeg's file protocol, so that a colon in a name never selects another protocol.
inline QByteArray fileUrl(const QString& path)
{
    return QByteArrayLiteral("file:") + QFileInfo(path).absoluteFilePath().toUtf8();
}

} // namespace kestrove::ffmpeg
