#pragma once

#include "support/error.h"

#include <QByteArray>
#include <QList>
#include <QNetworkRequest>
#include <QPair>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace kestrove {

// No answer came back at all; the text is the network layer's own.
class NetworkError : public Error {
public:
    using Error::Error;
};

} // namespace kestrove

namespace kestrove::Network {

// The application's one network access manager. It lives on the main thread and is used from
// there only: a call from another thread throws std::logic_error. It follows no redirect: a 3xx
// is the answer, unless the request opted in with followRedirects().
QNetworkAccessManager& manager();

// Lets a request that carries no credential follow redirects (never from https to http).
void followRedirects(QNetworkRequest& request);

// Owns a reply and lets it go with deleteLater(): a coroutine may end inside the reply's own signal.
struct LaterDeleter {
    void operator()(QNetworkReply* reply) const;
};
using ReplyPointer = std::unique_ptr<QNetworkReply, LaterDeleter>;

// What came back for one request. Qt reports 4xx/5xx as errors; here they are ordinary answers.
struct Answer {
    // Why no answer arrived, which tells whether the request can have reached the server.
    enum class Lost {
        notSent, // refused, host not found: the server never saw it
        maybeSent, // timed out, connection lost: the server may have acted on it
        noResponse, // the exchange ended cleanly without an HTTP status
    };

    std::optional<int> status; // none when no HTTP answer arrived at all
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    QString failure; // the transport's own text when no answer arrived
    Lost lost = Lost::noResponse; // when no answer arrived

    bool arrived() const { return status.has_value(); }
    // The first header of that name (case-insensitive), if any.
    std::optional<QByteArray> header(const QByteArray& name) const;
};

enum class Delivery {
    mayRepeat, // Qt may send it again by itself over a fresh connection when one closes under it
    atMostOnce, // for requests that create something: never sent twice, even by Qt
};

// Sends one request and waits for the whole answer. Never throws: a transport failure
// (refused, timed out, dropped) is an answer without a status. When `abortWith` is given, the
// request is abandoned as soon as that object is destroyed. Callable from any thread with an
// event loop: the request is made on the main thread and the caller resumes on its own thread
// (`abortWith` is then refused with std::logic_error).
QCoro::Task<Answer> send(QNetworkRequest request, QByteArray verb, QByteArray body = {},
    Delivery delivery = Delivery::mayRepeat, const QObject* abortWith = nullptr);

// `base` with `path` appended to its path. `path` is taken as encoded: ids from outside placed in
// it must be percent-encoded segments.
QUrl address(const QUrl& base, const QString& path);

// A request to `address(base, path)`, timing out after `timeoutMs` of silence.
QNetworkRequest request(const QUrl& base, const QString& path, int timeoutMs);

} // namespace kestrove::Network
