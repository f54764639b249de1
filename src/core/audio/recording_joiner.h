#pragma once

#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

namespace kestrove::RecordingJoiner {

// Lays a customer's recordings end to end, in order, into one mono AAC .m4a at `target` and gives
// the target; a single recording is given back as it is and no target is made. Recordings without
// readable audio (missing, empty or unreadable files, or no audio in them) are skipped, each said
// in the diagnostic log. The target is replaced only by a complete file; the recordings are
// untouched. Throws AudioTrimmerError (noAudioTrack for an empty list or when no recording has
// readable audio, cannotWrite) or the audio layer's AudioFileError.
QCoro::Task<QString> join(QStringList recordings, QString target);

// The same, blocking the calling thread.
QString joinNow(const QStringList& recordings, const QString& target);

// Whether a join would take anything from the recording: it reads, and holds at least one frame.
// Blocks the calling thread.
bool hasAudio(const QString& recording);

} // namespace kestrove::RecordingJoiner
