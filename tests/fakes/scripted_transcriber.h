#pragma once

#include "audio/transcriber.h"

#include <QObject>
#include <QString>

#include <exception>
#include <condition_variable>
#include <coroutine>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <vector>

namespace kestrove::test {

// A transcriber that answers from a script instead of a speech engine. Answers set for a file name
// win; otherwise queued answers are given in call order; with neither, an empty English
// transcript. Every call is recorded. While held, calls wait until release(). While blocking,
// calls wait on the background pool, as the engine's work does, until release(). stop() ends the calls
// waiting either way with Stopped, and every later call, as the engine does; unless blocking
// was asked deaf to it: then only release() ends them. A call's own stop ends that call alone
// with Stopped, at once or while it waits, as the engine does (blocking deaf to stop too).
class ScriptedTranscriber : public QObject, public Transcriber {
    Q_OBJECT
public:
    struct Answer {
        Transcript transcript;
        std::exception_ptr error;     // thrown instead of answering when set
        std::vector<double> progress; // reported, in order, before answering
    };
    struct Call {
        QString path;
        bool fileExisted = false; // whether the file was there when the call came
        std::stop_token stop; // the caller's stop for this call; asked or not, it tells
    };

    using Transcriber::transcribe;

    // Queues an answer for the next call that has no answer by file name.
    void answer(Transcript transcript, std::vector<double> progress = {});
    void fail(std::exception_ptr error);
    template <class E> void fail(const E& error) { fail(std::make_exception_ptr(error)); }

    // Always answers this for a file with this name (the last path component).
    void answerFor(const QString& fileName, Transcript transcript);
    void failFor(const QString& fileName, std::exception_ptr error);

    void hold();
    void block(bool hearsStop = true);
    void release();
    void stop() override;

    const std::vector<Call>& calls() const { return calls_; }

    QCoro::Task<Transcript> transcribe(QString path, Progress progress, std::stop_token stop) override;

Q_SIGNALS:
    void called(const QString& path);

private:
    Answer nextAnswer(const QString& path);
    // Resumes every held call from the event loop, each once. (A wait on a signal is not used: two
    // emissions before its queued delivery would reach a wait that has ended.)
    void wakeHeld();
    struct HeldWait;

    std::vector<Answer> queued_;
    std::map<QString, Answer> byName_;
    // What a call blocking on the pool waits on; it may outlive the transcriber.
    struct Blocking {
        std::mutex lock;
        std::condition_variable changed;
        bool blocking = false;
        bool hearsStop = true;
        bool stopped = false;
    };

    std::vector<Call> calls_;
    bool held_ = false;
    std::vector<std::coroutine_handle<>> heldCalls_; // waiting for release() or their own stop
    std::shared_ptr<Blocking> blocking_ = std::make_shared<Blocking>();
};

} // namespace kestrove::test
