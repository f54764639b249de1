#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <memory>

namespace kestrove::test {

// A static file server over a temporary folder on 127.0.0.1 at a free port, standing in for the
// engine's download bucket. Files go out in 64 KiB chunks with their length (or, when told, with
// no length at all), and can be paced so that a download is seen arriving in pieces. It runs on
// its own thread and records the path of every request.
class FakeBucket {
public:
    FakeBucket();
    ~FakeBucket();
    FakeBucket(const FakeBucket&) = delete;
    FakeBucket& operator=(const FakeBucket&) = delete;

    QUrl base() const;

    // Serves `bytes` as the file `name` (a plain file name).
    void put(const QString& name, const QByteArray& bytes);
    // Answers `name` with this status and body instead of the file.
    void fail(const QString& name, int status, const QByteArray& body = {});
    // Sends only the first `bytes` of `name`, then closes the connection, although the stated
    // length is the whole file's.
    void cutShort(const QString& name, qsizetype bytes);
    // Sends files without a length.
    void sendWithoutLength(bool withoutLength);
    // Waits this long after each chunk (Qt reports download progress at most every 100 ms).
    void setPace(std::chrono::milliseconds perChunk);
    // Holds every answer for `name` before its first byte until release().
    void hold(const QString& name);
    void release();

    // The paths asked for so far, in order ("/engine-1.tgz", ...).
    QStringList requested() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace kestrove::test
