#include "audio/transcriber.h"

namespace kestrove {

QCoro::Task<Transcript> Transcriber::transcribe(QString path)
{
    co_return co_await transcribe(std::move(path), [](double) { });
}

} // namespace kestrove
