/*
 * Serves files from a temporary folder over HTTP and lets a test delay, cut, replace or hold back
 * what is sent. Each request is answered on one of the HTTP library's threads, while the test
 * changes the settings from its own thread, so both sides go through one mutex. An answer copies
 * its settings once any hold is over and keeps them to its end; a later change reaches only later
 * answers. The constructor returns only after the server is listening or has given up.
 */
#include "fake_bucket.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace kestrove::test {

namespace {
constexpr size_t kChunk = 64 * 1024;
}

struct FakeBucket::State {
    QTemporaryDir folder;
    httplib::Server server;
    std::thread thread;
    std::atomic<bool> stopped { false }; // the server's thread has left listen
    int port = 0;

    // Guards the fields below it. The port is written before the thread starts, and the folder is
    // used without this lock.
    mutable std::mutex lock;
    std::condition_variable released;
    QSet<QString> held;
    bool closing = false; // the bucket is going: nothing is held any more
    QStringList requested;
    QHash<QString, std::pair<int, QByteArray>> failures;
    QHash<QString, qsizetype> cuts;
    bool withoutLength = false;
    std::chrono::milliseconds pace { 0 };

    // Takes the request path without its leading slash as the file name. The order is hold, then
    // scripted failure, then file, so a failure can be scripted while the request is already held,
    // and for a name that was never put.
    void answer(const httplib::Request& request, httplib::Response& response)
    {
        const QString name = QString::fromStdString(request.path).mid(1);
        std::pair<int, QByteArray> failure { 0, {} };
        bool noLength = false;
        std::chrono::milliseconds perChunk { 0 };
        size_t cut = std::string::npos;
        {
            std::unique_lock guard(lock);
            // Recorded before the wait, so a test can see that a held request has arrived.
            requested.append(QString::fromStdString(request.path));
            // Waiting gives up the lock, so the test can still call the other methods. The
            // condition is checked again after each wake-up, and closing ends the wait even for a
            // name still held.
            released.wait(guard, [&] { return closing || !held.contains(name); });
            failure = failures.value(name, failure);
            noLength = withoutLength;
            perChunk = pace;
            if (cuts.contains(name))
                cut = size_t(cuts.value(name));
        }
        if (failure.first != 0) {
            response.status = failure.first;
            response.set_content(failure.second.toStdString(), "text/html");
            return;
        }
        QFile file(folder.filePath(name));
        if (name.isEmpty() || name.contains(QLatin1Char('/')) || !file.open(QIODevice::ReadOnly)) {
            response.status = 404;
            response.set_content("<html><body>NoSuchKey</body></html>", "text/html");
            return;
        }
        // Shared because the library calls the provider after this method has returned.
        auto bytes = std::make_shared<std::string>(file.readAll().toStdString());
        const auto chunked = [bytes, perChunk, cut](size_t offset, httplib::DataSink& sink) {
            if (offset >= cut)
                return false; // drops the connection
            // A file of 150000 bytes goes out as 65536, 65536 and 18928. Cut at 100000, it goes
            // out as 65536 and 34464, and the next call, at offset 100000, drops the connection.
            // Without a cut, npos leaves the other two limits to decide.
            const size_t size = std::min({ kChunk, bytes->size() - offset, cut - offset });
            sink.write(bytes->data() + offset, size);
            if (perChunk.count() > 0)
                std::this_thread::sleep_for(perChunk);
            return true;
        };
        if (noLength) {
            response.set_chunked_content_provider(
                "application/octet-stream", [bytes, chunked](size_t offset, httplib::DataSink& sink) {
                    // Without a length only done() tells the client that the body is complete.
                    // This test comes before the cut, so a cut at or past the file's size has no
                    // effect.
                    if (offset >= bytes->size()) {
                        sink.done();
                        return true;
                    }
                    return chunked(offset, sink);
                });
        } else {
            response.set_content_provider(bytes->size(), "application/octet-stream",
                [chunked](size_t offset, size_t, httplib::DataSink& sink) { return chunked(offset, sink); });
        }
    }
};

FakeBucket::FakeBucket() : state_(std::make_unique<State>())
{
    State* state = state_.get();
    // One request per connection: an idle kept-alive connection would hold up stop() for seconds.
    state->server.set_keep_alive_max_count(1);
    state->server.Get(".*",
        [state](const httplib::Request& request, httplib::Response& response) { state->answer(request, response); });
    // Bound here and not on the thread, so the port is known before base() can be called.
    state->port = state->server.bind_to_any_port("127.0.0.1");
    state->thread = std::thread([state] {
        state->server.listen_after_bind();
        state->stopped = true;
    });
    // stop() does nothing to a server that has not begun listening yet, so a bucket that went away
    // at once would wait for its thread for ever.
    while (!state->server.is_running() && !state->stopped)
        std::this_thread::yield();
}

// Held answers must be let go before the join, or the server thread would go on waiting for them.
FakeBucket::~FakeBucket()
{
    {
        std::lock_guard guard(state_->lock);
        state_->closing = true;
    }
    state_->released.notify_all();
    state_->server.stop();
    if (state_->thread.joinable())
        state_->thread.join();
}

QUrl FakeBucket::base() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(state_->port));
}

void FakeBucket::put(const QString& name, const QByteArray& bytes)
{
    QFile file(state_->folder.filePath(name));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

void FakeBucket::fail(const QString& name, int status, const QByteArray& body)
{
    std::lock_guard guard(state_->lock);
    state_->failures.insert(name, { status, body });
}

void FakeBucket::cutShort(const QString& name, qsizetype bytes)
{
    std::lock_guard guard(state_->lock);
    state_->cuts.insert(name, bytes);
}

void FakeBucket::sendWithoutLength(bool withoutLength)
{
    std::lock_guard guard(state_->lock);
    state_->withoutLength = withoutLength;
}

void FakeBucket::setPace(std::chrono::milliseconds perChunk)
{
    std::lock_guard guard(state_->lock);
    state_->pace = perChunk;
}

void FakeBucket::hold(const QString& name)
{
    std::lock_guard guard(state_->lock);
    state_->held.insert(name);
}

void FakeBucket::release()
{
    {
        std::lock_guard guard(state_->lock);
        state_->held.clear();
    }
    state_->released.notify_all();
}

QStringList FakeBucket::requested() const
{
    std::lock_guard guard(state_->lock);
    return state_->requested;
}

} // namespace kestrove::test
