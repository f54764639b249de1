#include "scripted_transcriber.h"

#include "support/background.h"
#include "support/error.h"

#include <QFileInfo>
#include <QTimer>

#include <utility>

namespace kestrove::test {

void ScriptedTranscriber::answer(Transcript transcript, std::vector<double> progress)
{
    queued_.push_back({ std::move(transcript), nullptr, std::move(progress) });
}

void ScriptedTranscriber::fail(std::exception_ptr error)
{
    queued_.push_back({ {}, std::move(error), {} });
}

void ScriptedTranscriber::answerFor(const QString& fileName, Transcript transcript)
{
    byName_[fileName] = { std::move(transcript), nullptr, {} };
}

void ScriptedTranscriber::failFor(const QString& fileName, std::exception_ptr error)
{
    byName_[fileName] = { {}, std::move(error), {} };
}

void ScriptedTranscriber::hold()
{
    held_ = true;
}

void ScriptedTranscriber::block(bool hearsStop)
{
    std::lock_guard guard(blocking_->lock);
    blocking_->blocking = true;
    blocking_->hearsStop = hearsStop;
}

void ScriptedTranscriber::release()
{
    held_ = false;
    {
        std::lock_guard guard(blocking_->lock);
        blocking_->blocking = false;
    }
    blocking_->changed.notify_all();
    wakeHeld();
}

void ScriptedTranscriber::stop()
{
    {
        std::lock_guard guard(blocking_->lock);
        blocking_->stopped = true;
    }
    blocking_->changed.notify_all();
    wakeHeld();
}

// A held call's wait, until wakeHeld().
struct ScriptedTranscriber::HeldWait {
    ScriptedTranscriber* transcriber;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> call) const { transcriber->heldCalls_.push_back(call); }
    void await_resume() const noexcept { }
};

void ScriptedTranscriber::wakeHeld()
{
    for (const std::coroutine_handle<> call : std::exchange(heldCalls_, {}))
        QTimer::singleShot(0, this, [call] { call.resume(); });
}

ScriptedTranscriber::Answer ScriptedTranscriber::nextAnswer(const QString& path)
{
    if (const auto named = byName_.find(QFileInfo(path).fileName()); named != byName_.end())
        return named->second;
    if (queued_.empty())
        return {};
    Answer next = std::move(queued_.front());
    queued_.erase(queued_.begin());
    return next;
}

QCoro::Task<Transcript> ScriptedTranscriber::transcribe(QString path, Progress progress, std::stop_token stop)
{
    calls_.push_back({ path, QFileInfo::exists(path), stop });
    Q_EMIT called(path);
    Answer answer = nextAnswer(path);
    const auto stopped = [blocking = blocking_, stop] {
        std::lock_guard guard(blocking->lock);
        return blocking->hearsStop && (blocking->stopped || stop.stop_requested());
    };
    // The caller's stop wakes this call's wait, from whichever thread it is asked on; a held wait
    // hears it on this object's thread, as it hears release().
    const std::stop_callback wake(stop, [this, blocking = blocking_] {
        {
            std::lock_guard guard(blocking->lock);
        }
        blocking->changed.notify_all();
        QMetaObject::invokeMethod(this, [this] { wakeHeld(); }, Qt::QueuedConnection);
    });
    const HeldWait held { this };
    while (held_ && !stopped())
        co_await held;
    const auto wait = [blocking = blocking_, stop] {
        std::unique_lock guard(blocking->lock);
        blocking->changed.wait(guard, [&] {
            return !blocking->blocking || (blocking->hearsStop && (blocking->stopped || stop.stop_requested()));
        });
    };
    bool blocking = false;
    {
        std::lock_guard guard(blocking_->lock);
        blocking = blocking_->blocking;
    }
    if (blocking)
        co_await inBackground(wait);
    if (stopped())
        throw Stopped();
    for (double fraction : answer.progress)
        progress(fraction);
    if (answer.error)
        std::rethrow_exception(answer.error);
    co_return answer.transcript;
}

} // namespace kestrove::test
