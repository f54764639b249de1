#pragma once

// A scripted HTTP/1.1 server on 127.0.0.1 for tests: it records every request exactly as it came
// (method, path, decoded query, headers, raw body) and answers from per-route scripts. Routes are
// a method and a path pattern where "*" stands for one whole path segment. It speaks HTTP itself
// over a socket, so bodies are kept byte for byte (multipart included) and a connection can be
// dropped without any answer. It runs on its own threads; every method may be called from the test.

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kestrove::fakes {

struct RecordedRequest {
    QByteArray method;
    QByteArray rawPath; // as sent: percent-encoding kept, no query
    QString path; // decoded
    QList<QPair<QString, QString>> query; // decoded, in order
    QList<QPair<QByteArray, QByteArray>> headers; // as sent
    QByteArray body; // raw bytes

    // The first value of a query item / header (case-insensitive); empty when absent.
    QString queryValue(const QString& name) const;
    bool hasQuery(const QString& name) const;
    QByteArray header(const QByteArray& name) const;
    bool hasHeader(const QByteArray& name) const;
    // The body read as a JSON object (empty when it is not one).
    QJsonObject json() const;
};

struct Answer {
    int status = 200;
    QByteArray body;
    QByteArray contentType;
    QList<QPair<QByteArray, QByteArray>> headers;
    std::chrono::milliseconds delay { 0 }; // before answering (or dropping)
    bool drop = false; // close the connection without a byte of answer

    static Answer json(const QJsonObject& body, int status = 200);
    static Answer json(const char* literal, int status = 200); // a JSON literal
    static Answer text(int status, const QByteArray& body, const QByteArray& contentType = "text/plain; charset=utf-8");
    static Answer empty(int status = 204);
    static Answer dropped();

    Answer withHeader(const QByteArray& name, const QByteArray& value) const;
    Answer after(std::chrono::milliseconds wait) const;
};

class FakeHttpServer {
public:
    using Handler = std::function<Answer(const RecordedRequest&)>;

    FakeHttpServer(); // listening on 127.0.0.1 at a free port
    virtual ~FakeHttpServer();
    FakeHttpServer(const FakeHttpServer&) = delete;
    FakeHttpServer& operator=(const FakeHttpServer&) = delete;

    int port() const;
    QUrl base() const; // "http://127.0.0.1:<port>"

    // Answers the route's requests in order, one answer each; the last answer repeats. Scripting
    // the same method and pattern again replaces its script (and restarts it).
    void script(const QByteArray& method, const QString& pattern, std::vector<Answer> answers);
    void script(const QByteArray& method, const QString& pattern, Answer answer);
    // Answers the route by computing each answer from the request.
    void handle(const QByteArray& method, const QString& pattern, Handler handler);
    // What an unscripted request gets (by default 404 with a JSON "message").
    void setFallback(Answer answer);
    // Looked at before any route: an answer it gives is used instead of the route's.
    using Gate = std::function<std::optional<Answer>(const RecordedRequest&)>;
    void setGate(Gate gate);

    // Every request received so far, in arrival order, or those of one route.
    std::vector<RecordedRequest> requests() const;
    std::vector<RecordedRequest> requests(const QByteArray& method, const QString& pattern) const;
    int count(const QByteArray& method, const QString& pattern) const;
    void clearRequests();

    // Requests being answered right now, and the most there ever were at once.
    int inFlight() const;
    int mostInFlight() const;

    // Whether a request path matches a pattern ("*" is one segment); exposed for route-aware layers.
    static bool matches(const QString& pattern, const QByteArray& rawPath);

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace kestrove::fakes
