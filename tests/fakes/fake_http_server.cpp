/*
 * Implements a small HTTP/1.1 server on plain sockets whose answers a test scripts by method and
 * path pattern. One thread accepts connections and gives each its own thread, which reads a
 * request, records it, picks an answer and sends it, until either side ends the connection.
 * Routes, records and counters are shared with the test's thread under one mutex. Gates and
 * handlers are called without that mutex, so they may block or call the server's own methods.
 * Destruction wakes each kind of wait before joining the threads.
 */
#include "fake_http_server.h"

#include <QJsonDocument>
#include <QUrlQuery>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>

namespace kestrove::fakes {
namespace {

QByteArray reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 404:
        return "Not Found";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

// Leading slashes are dropped, so "/a/b" and "a/b" give the same two parts. A trailing slash is
// kept as an empty last part: "a/" gives "a" and "".
QList<QByteArray> segments(QByteArray path)
{
    while (path.startsWith('/'))
        path.remove(0, 1);
    return path.split('/');
}

// send() may take only part of the bytes, so it is repeated from where it stopped. MSG_NOSIGNAL
// turns a client that has gone away into an error return instead of a SIGPIPE that would end the
// test process.
bool sendAll(int fd, const QByteArray& bytes)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.constData() + sent, static_cast<size_t>(bytes.size() - sent), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

} // namespace

// Gives the first value when a name is repeated. An absent name and an empty value look alike
// here; hasQuery() tells them apart.
QString RecordedRequest::queryValue(const QString& name) const
{
    for (const auto& [key, value] : query) {
        if (key == name)
            return value;
    }
    return {};
}

bool RecordedRequest::hasQuery(const QString& name) const
{
    return std::any_of(query.begin(), query.end(), [&](const auto& item) { return item.first == name; });
}

// Header names are compared without regard to case, as HTTP requires, and the first match wins.
QByteArray RecordedRequest::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

bool RecordedRequest::hasHeader(const QByteArray& name) const
{
    return std::any_of(headers.begin(), headers.end(),
        [&](const auto& item) { return item.first.compare(name, Qt::CaseInsensitive) == 0; });
}

// A body that is not a JSON object gives an empty object, not an error.
QJsonObject RecordedRequest::json() const
{
    return QJsonDocument::fromJson(body).object();
}

Answer Answer::json(const QJsonObject& body, int status)
{
    return Answer { status, QJsonDocument(body).toJson(QJsonDocument::Compact), "application/json" };
}

// Throws on a literal that does not parse or is not an object, so a typing mistake in a test shows
// up at once instead of as an odd answer.
Answer Answer::json(const char* literal, int status)
{
    const QJsonDocument document = QJsonDocument::fromJson(literal);
    if (!document.isObject())
        throw std::invalid_argument(std::string("not a JSON object: ") + literal);
    return json(document.object(), status);
}

Answer Answer::text(int status, const QByteArray& body, const QByteArray& contentType)
{
    return Answer { status, body, contentType };
}

Answer Answer::empty(int status)
{
    return Answer { status };
}

// Makes serve() close the connection without sending a byte, after any delay.
Answer Answer::dropped()
{
    Answer answer;
    answer.drop = true;
    return answer;
}

// Works on a copy, as after() does, so calls can be chained and a shared answer stays unchanged.
Answer Answer::withHeader(const QByteArray& name, const QByteArray& value) const
{
    Answer copy = *this;
    copy.headers.append({ name, value });
    return copy;
}

Answer Answer::after(std::chrono::milliseconds wait) const
{
    Answer copy = *this;
    copy.delay = wait;
    return copy;
}

struct FakeHttpServer::State {
    struct Route {
        QByteArray method;
        QString pattern;
        std::vector<Answer> answers;
        // Counts the answers already given and may run past the end of the list; answerFor()
        // limits it to the last one.
        size_t next = 0;
        Handler handler;
    };

    mutable std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    int listener = -1;
    // Writing to this pipe wakes the acceptor out of poll(), which otherwise waits without a time
    // limit.
    int stopPipe[2] = { -1, -1 };
    int port = 0;
    std::thread acceptor;
    std::vector<std::thread> connections;
    // The sockets the destructor has to shut down. Each serve() removes its own when it closes it.
    std::set<int> openSockets;

    std::vector<Route> routes;
    Gate gate;
    Answer fallback = Answer::json(R"({"status":"error","message":"no such route in the fake"})", 404);
    std::vector<RecordedRequest> received;
    int inFlight = 0;
    int mostInFlight = 0;

    void acceptLoop();
    void serve(int socket);
    bool readRequest(int socket, QByteArray& buffer, RecordedRequest& request);
    Answer answerFor(const RecordedRequest& request);
    void respond(int socket, const Answer& answer, bool& keepOpen);
};

void FakeHttpServer::State::acceptLoop()
{
    for (;;) {
        pollfd fds[2] = { { listener, POLLIN, 0 }, { stopPipe[0], POLLIN, 0 } };
        if (::poll(fds, 2, -1) < 0)
            continue;
        // The pipe is looked at before the listener, so a waiting client cannot hold up the
        // shutdown.
        if (fds[1].revents)
            return;
        const int socket = ::accept(listener, nullptr, nullptr);
        if (socket < 0)
            continue;
        std::lock_guard lock(mutex);
        // The destructor sets this flag and shuts down the open sockets under the same lock. A new
        // socket is therefore either in the set in time to be shut down, or closed here.
        if (stopping) {
            ::close(socket);
            return;
        }
        openSockets.insert(socket);
        connections.emplace_back([this, socket] { serve(socket); });
    }
}

// Reads one request from the socket. False means that the connection ended or that the request
// could not be parsed, and the caller then closes it. The buffer outlives the call because one
// recv() may bring the start of the next request, and those bytes must stay for the next turn.
bool FakeHttpServer::State::readRequest(int socket, QByteArray& buffer, RecordedRequest& request)
{
    auto fill = [&]() {
        char chunk[16384];
        const ssize_t n = ::recv(socket, chunk, sizeof chunk, 0);
        if (n <= 0)
            return false;
        buffer.append(chunk, n);
        return true;
    };

    qsizetype end;
    while ((end = buffer.indexOf("\r\n\r\n")) < 0) {
        if (!fill())
            return false;
    }
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    buffer.remove(0, end + 4);

    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    if (requestLine.size() < 2)
        return false;
    request.method = requestLine[0];
    const QByteArray target = requestLine[1];
    const qsizetype question = target.indexOf('?');
    // The path is kept undecoded for route matching. Once decoded, a "%2F" inside a segment would
    // look like a separator.
    request.rawPath = question < 0 ? target : target.left(question);
    request.path = QUrl::fromPercentEncoding(request.rawPath);
    if (question >= 0)
        request.query = QUrlQuery(QString::fromLatin1(target.mid(question + 1))).queryItems(QUrl::FullyDecoded);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].endsWith('\r') ? lines[i].chopped(1) : lines[i];
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            request.headers.append({ line.left(colon), line.mid(colon + 1).trimmed() });
    }

    // Such a client holds its body back until it gets this interim reply, so it must go out before
    // the body is read.
    if (request.header("Expect").compare("100-continue", Qt::CaseInsensitive) == 0)
        sendAll(socket, "HTTP/1.1 100 Continue\r\n\r\n");

    if (request.header("Transfer-Encoding").toLower().contains("chunked")) {
        for (;;) {
            qsizetype lineEnd;
            while ((lineEnd = buffer.indexOf("\r\n")) < 0) {
                if (!fill())
                    return false;
            }
            bool ok = false;
            const qsizetype size = buffer.left(lineEnd).split(';').value(0).trimmed().toLongLong(&ok, 16);
            if (!ok)
                return false;
            // Waits for the size line, the data and the line break after each. For
            // "5\r\nhello\r\n" the size line ends at 1, so 1 + 2 + 5 + 2 = 10 bytes are needed and
            // the data starts at 3. The size is hexadecimal, and a chunk of size 0 ends the body.
            while (buffer.size() < lineEnd + 2 + size + 2) {
                if (!fill())
                    return false;
            }
            request.body.append(buffer.mid(lineEnd + 2, size));
            buffer.remove(0, lineEnd + 2 + size + 2);
            if (size == 0)
                return true;
        }
    }
    // A missing header converts to 0, so a request without a body finishes here with nothing more
    // to read.
    const qsizetype length = request.header("Content-Length").toLongLong();
    while (buffer.size() < length) {
        if (!fill())
            return false;
    }
    request.body = buffer.left(length);
    buffer.remove(0, length);
    return true;
}

// Asks the gate first; an answer from it ends the matter and uses up nothing of the route's list.
// Otherwise the chosen route answers, from its handler or its list, and the fallback serves when
// no route fits or the list is empty.
Answer FakeHttpServer::State::answerFor(const RecordedRequest& request)
{
    Gate gateNow;
    {
        std::lock_guard lock(mutex);
        // Copied so that it can be called after the lock is released. A gate that blocks then
        // holds up only its own connection, and setGate() can replace it meanwhile.
        gateNow = gate;
    }
    if (gateNow) {
        if (std::optional<Answer> stopped = gateNow(request))
            return *stopped;
    }
    Handler handler;
    Answer answer;
    {
        std::lock_guard lock(mutex);
        // Exact routes before patterns; among equals the one scripted last.
        Route* chosen = nullptr;
        // The first round looks only at patterns without a star, the second only at those with
        // one. Going backwards finds the newest route first, and the search stops at the first
        // match.
        for (const bool wildcard : { false, true }) {
            for (auto route = routes.rbegin(); route != routes.rend() && !chosen; ++route) {
                if (route->pattern.contains(u'*') == wildcard && route->method == request.method
                    && FakeHttpServer::matches(route->pattern, request.rawPath))
                    chosen = &*route;
            }
        }
        if (!chosen)
            return fallback;
        if (chosen->handler) {
            handler = chosen->handler;
        } else if (chosen->answers.empty()) {
            return fallback;
        } else {
            // With three answers, successive requests get the first, second, third, third and so
            // on.
            answer = chosen->answers[std::min(chosen->next, chosen->answers.size() - 1)];
            ++chosen->next;
        }
    }
    // Called outside the lock, so one handler can run on several connection threads at once and
    // must guard what it shares.
    return handler ? handler(request) : answer;
}

void FakeHttpServer::State::respond(int socket, const Answer& answer, bool& keepOpen)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reason(answer.status) + "\r\n";
    // These statuses carry no body in HTTP. Sending one would make the client take its bytes for
    // the start of the next answer.
    const bool bodiless = answer.status < 200 || answer.status == 204 || answer.status == 304;
    if (!answer.contentType.isEmpty())
        head += "Content-Type: " + answer.contentType + "\r\n";
    if (!bodiless)
        head += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
    for (const auto& [name, value] : answer.headers)
        head += name + ": " + value + "\r\n";
    head += "\r\n";
    // A failed send ends the connection, but a successful one does not reopen what the client
    // asked to close.
    keepOpen = sendAll(socket, bodiless ? head : head + answer.body) && keepOpen;
}

void FakeHttpServer::State::serve(int socket)
{
    QByteArray buffer;
    for (;;) {
        RecordedRequest request;
        if (!readRequest(socket, buffer, request))
            break;
        bool keepOpen = request.header("Connection").compare("close", Qt::CaseInsensitive) != 0;
        {
            std::lock_guard lock(mutex);
            received.push_back(request);
            // Counted in the same step that records the request, so the peak covers requests
            // waiting in a gate, a handler or a delay.
            mostInFlight = std::max(mostInFlight, ++inFlight);
        }
        const Answer answer = answerFor(request);
        if (answer.delay.count() > 0) {
            std::unique_lock lock(mutex);
            // A timed wait instead of a sleep, so the destructor can cut a long delay short.
            wake.wait_for(lock, answer.delay, [this] { return stopping; });
        }
        {
            // Over before the first byte goes out, so a client that acts on the answer at once
            // never sees this one still counted.
            std::lock_guard lock(mutex);
            --inFlight;
        }
        if (answer.drop)
            keepOpen = false;
        else
            respond(socket, answer, keepOpen);
        if (!keepOpen)
            break;
    }
    // Closing and removing the number form one step under the lock. Otherwise the system could
    // give the number to another file in between, and the destructor would shut that one down.
    std::lock_guard lock(mutex);
    ::shutdown(socket, SHUT_RDWR);
    ::close(socket);
    openSockets.erase(socket);
}

FakeHttpServer::FakeHttpServer() : state_(std::make_shared<State>())
{
    State& s = *state_;
    s.listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    ::setsockopt(s.listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port; getsockname() below reads back which one it was.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(s.listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(s.listener, 64) != 0
        || ::getsockname(s.listener, reinterpret_cast<sockaddr*>(&address), &length) != 0
        || ::pipe2(s.stopPipe, O_CLOEXEC) != 0)
        throw std::runtime_error("the fake HTTP server could not listen on 127.0.0.1");
    s.port = ntohs(address.sin_port);
    // Started last, when the listener, the pipe and the port are all in place.
    s.acceptor = std::thread([&s] { s.acceptLoop(); });
}

// Shutting down the sockets ends blocked reads and sends, the notification ends delays, and the
// pipe ends the accept loop. A gate or handler still running is waited for, so it must be able to
// finish before this is called.
FakeHttpServer::~FakeHttpServer()
{
    State& s = *state_;
    {
        std::lock_guard lock(s.mutex);
        s.stopping = true;
        for (const int socket : s.openSockets)
            ::shutdown(socket, SHUT_RDWR);
    }
    s.wake.notify_all();
    const char stop = 'x';
    (void)!::write(s.stopPipe[1], &stop, 1);
    s.acceptor.join();
    // Taken out of the state because each connection thread needs the mutex once more to finish,
    // so joining under the lock would never end. The acceptor has been joined by now, so no thread
    // can be added.
    std::vector<std::thread> connections;
    {
        std::lock_guard lock(s.mutex);
        connections.swap(s.connections);
    }
    for (std::thread& connection : connections)
        connection.join();
    ::close(s.listener);
    ::close(s.stopPipe[0]);
    ::close(s.stopPipe[1]);
}

int FakeHttpServer::port() const
{
    // Needs no lock, since the port is set before the acceptor starts and does not change
    // afterwards.
    return state_->port;
}

QUrl FakeHttpServer::base() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(state_->port));
}

// Replaces the route with the same method and pattern, including one set by handle(), and starts
// its list from the beginning. The new route goes to the end, which gives it precedence over older
// patterns that also match.
void FakeHttpServer::script(const QByteArray& method, const QString& pattern, std::vector<Answer> answers)
{
    std::lock_guard lock(state_->mutex);
    auto& routes = state_->routes;
    routes.erase(std::remove_if(routes.begin(), routes.end(),
                     [&](const State::Route& route) { return route.method == method && route.pattern == pattern; }),
        routes.end());
    routes.push_back({ method, pattern, std::move(answers), 0, {} });
}

void FakeHttpServer::script(const QByteArray& method, const QString& pattern, Answer answer)
{
    script(method, pattern, std::vector<Answer> { std::move(answer) });
}

void FakeHttpServer::handle(const QByteArray& method, const QString& pattern, Handler handler)
{
    std::lock_guard lock(state_->mutex);
    auto& routes = state_->routes;
    routes.erase(std::remove_if(routes.begin(), routes.end(),
                     [&](const State::Route& route) { return route.method == method && route.pattern == pattern; }),
        routes.end());
    routes.push_back({ method, pattern, {}, 0, std::move(handler) });
}

// Also used for a route scripted with an empty list of answers.
void FakeHttpServer::setFallback(Answer answer)
{
    std::lock_guard lock(state_->mutex);
    state_->fallback = std::move(answer);
}

void FakeHttpServer::setGate(Gate gate)
{
    std::lock_guard lock(state_->mutex);
    state_->gate = std::move(gate);
}

std::vector<RecordedRequest> FakeHttpServer::requests() const
{
    std::lock_guard lock(state_->mutex);
    return state_->received;
}

// Works on the copy that requests() returns. That call takes the mutex itself, so it must not be
// held here.
std::vector<RecordedRequest> FakeHttpServer::requests(const QByteArray& method, const QString& pattern) const
{
    std::vector<RecordedRequest> found;
    for (const RecordedRequest& request : requests()) {
        if (request.method == method && matches(pattern, request.rawPath))
            found.push_back(request);
    }
    return found;
}

int FakeHttpServer::count(const QByteArray& method, const QString& pattern) const
{
    return static_cast<int>(requests(method, pattern).size());
}

// Forgets only the records. The in-flight counters and each route's place in its list stay as they
// are.
void FakeHttpServer::clearRequests()
{
    std::lock_guard lock(state_->mutex);
    state_->received.clear();
}

int FakeHttpServer::inFlight() const
{
    std::lock_guard lock(state_->mutex);
    return state_->inFlight;
}

int FakeHttpServer::mostInFlight() const
{
    std::lock_guard lock(state_->mutex);
    return state_->mostInFlight;
}

bool FakeHttpServer::matches(const QString& pattern, const QByteArray& rawPath)
{
    const QList<QByteArray> wanted = segments(pattern.toUtf8());
    const QList<QByteArray> got = segments(rawPath);
    if (wanted.size() != got.size())
        return false;
    for (qsizetype i = 0; i < wanted.size(); ++i) {
        if (wanted[i] == "*" ? got[i].isEmpty() : wanted[i] != got[i])
            return false;
    }
    return true;
}

} // namespace kestrove::fakes
