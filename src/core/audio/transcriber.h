#pragma once

#include "audio/transcript.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

namespace kestrove {

// Turns a local audio file into a transcript.
class Transcriber {
public:
    // Takes the fraction done, 0 to 1; may be called on any thread, any number of times.
    using Progress = std::function<void(double)>;

    virtual ~Transcriber() = default;

    // Throws the implementation's own errors unchanged. The transcriber must outlive the task.
    virtual QCoro::Task<Transcript> transcribe(QString path, Progress progress) = 0;

    // Ends the transcriptions under way and refuses new ones; both throw Stopped. For good: it is
    // how a quitting application ends work that would otherwise keep its process alive. A
    // transcriber with nothing running elsewhere has nothing to stop.
    virtual void stop() { }

    // The same without progress. (An implementation adds `using Transcriber::transcribe;` to keep
    // this form visible on its own type.)
    QCoro::Task<Transcript> transcribe(QString path);
};

} // namespace kestrove
