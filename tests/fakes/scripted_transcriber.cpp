#include "scripted_transcriber.h"

#include "support/background.h"
#include "support/error.h"

#include <QFileInfo>

#include <QCoro/QCoroSignal>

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
    Q_EMIT released();
}

void ScriptedTranscriber::stop()
{
    {
        std::lock_guard guard(blocking_->lock);
        blocking_->stopped = true;
    }
    blocking_->changed.notify_all();
    Q_EMIT released();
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

QCoro::Task<Transcript> ScriptedTranscriber::transcribe(QString path, Progress progress)
{
    calls_.push_back({ path, QFileInfo::exists(path) });
    Q_EMIT called(path);
    Answer answer = nextAnswer(path);
    const auto stopped = [blocking = blocking_] {
        std::lock_guard guard(blocking->lock);
        return blocking->stopped && blocking->hearsStop;
    };
    while (held_ && !stopped())
        co_await qCoro(this, &ScriptedTranscriber::released);
    const auto wait = [blocking = blocking_] {
        std::unique_lock guard(blocking->lock);
        blocking->changed.wait(guard, [&] { return !blocking->blocking || (blocking->stopped && blocking->hearsStop); });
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
