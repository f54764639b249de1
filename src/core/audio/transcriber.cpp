#include "audio/transcriber.h"

namespace kestrove {

QCoro::Task<Transcript> Transcriber::transcribe(QString path, Progress progress)
{
    return transcribe(std::move(path), std::move(progress), std::stop_token());
}

QCoro::Task<Transcript> Transcriber::transcribe(QString path, std::stop_token stop)
{
    return transcribe(std::move(path), [](double) { }, std::move(stop));
}

} // namespace kestrove
