#pragma once

#include "audio/transcript.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <stop_token>

namespace kestrove {

// Turns a local audio file into a transcript.
class Transcriber {
public:
    // Takes the fraction done, 0 to 1; may be called on any thread, any number of times.
    using Progress = std::function<void(double)>;

    virtual ~Transcriber() = default;

    // Throws the implementation's own errors unchanged, and Stopped once `stop` is asked: that
    // transcription alone ends, and the transcriber serves the next as before. The transcriber must
    // outlive the task.
    virtual QCoro::Task<Transcript> transcribe(QString path, Progress progress, std::stop_token stop) = 0;
    // The same without a stop of the caller's. (An implementation adds `using Transcriber::transcribe;`
    // to keep these forms visible on its own type.)
    QCoro::Task<Transcript> transcribe(QString path, Progress progress);
    // The same without progress.
    QCoro::Task<Transcript> transcribe(QString path, std::stop_token stop = {});

    // Ends the transcriptions under way and refuses new ones; both throw Stopped. For good: it is
    // how a quitting application ends work that would otherwise keep its process alive. A
    // transcriber with nothing running elsewhere has nothing to stop.
    virtual void stop() { }
};

} // namespace kestrove
