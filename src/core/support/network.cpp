#include "support/network.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QThread>

#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroThread>

#include <cstring>
#include <memory>
#include <stdexcept>

namespace kestrove::Network {
namespace {

// Errors that Qt raises for an HTTP answer it received (as opposed to no answer at all).
bool isAnswerError(QNetworkReply::NetworkError error)
{
    using E = QNetworkReply::NetworkError;
    return error == E::NoError
        || (error >= E::ContentAccessDenied && error <= E::UnknownContentError && error != E::ContentReSendError)
        || error == E::ProtocolInvalidOperationError
        // A 407 is an answer too, whether a proxy or the server itself sent it.
        || error == E::ProxyAuthenticationRequiredError
        || (error >= E::InternalServerError && error <= E::UnknownServerError);
}

Answer::Lost lostBy(QNetworkReply::NetworkError error)
{
    using E = QNetworkReply::NetworkError;
    switch (error) {
    case E::ConnectionRefusedError:
    case E::HostNotFoundError:
    case E::ProtocolUnknownError:
        return Answer::Lost::notSent;
    case E::NoError:
        return Answer::Lost::noResponse;
    default:
        return Answer::Lost::maybeSent;
    }
}

QString describe(QNetworkReply* reply, bool abandoned)
{
    switch (reply->error()) {
    // Qt reports its transfer time-out as a cancel.
    case QNetworkReply::OperationCanceledError:
        return abandoned ? QStringLiteral("The request was cancelled.") : QStringLiteral("The request timed out.");
    // Qt's own text for a refused second send says nothing useful.
    case QNetworkReply::ContentReSendError:
        return QStringLiteral("The network connection was lost.");
    default:
        return reply->errorString();
    }
}

// An upload body that can be read once only. Qt sends a request again by itself when a kept-alive
// connection closes under it; a body it cannot rewind turns that silent second send into an error.
class OneShotBody : public QIODevice {
public:
    explicit OneShotBody(QByteArray bytes) : bytes_(std::move(bytes)) { open(QIODevice::ReadOnly); }

    bool isSequential() const override { return true; }
    bool seek(qint64) override { return false; }
    bool reset() override { return false; }
    qint64 bytesAvailable() const override { return bytes_.size() - read_ + QIODevice::bytesAvailable(); }
    bool atEnd() const override { return read_ == bytes_.size() && QIODevice::atEnd(); }

protected:
    qint64 readData(char* data, qint64 max) override
    {
        const qint64 count = qMin(max, bytes_.size() - read_);
        if (count <= 0)
            return -1;
        std::memcpy(data, bytes_.constData() + read_, static_cast<size_t>(count));
        read_ += count;
        return count;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray bytes_;
    qint64 read_ = 0;
};

// The thread of the application object, where the manager lives.
QThread* mainThread()
{
    const QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        throw std::logic_error("the network layer needs the application object");
    return application->thread();
}

QCoro::Task<Answer> sendHere(
    QNetworkRequest request, QByteArray verb, QByteArray body, Delivery delivery, const QObject* abortWith);

} // namespace

void LaterDeleter::operator()(QNetworkReply* reply) const
{
    reply->deleteLater();
}

QNetworkAccessManager& manager()
{
    // Checked in every build: a manager used from another thread fails in ways far from the cause.
    if (QThread::currentThread() != mainThread())
        throw std::logic_error("the network manager is used from the main thread only");
    static QNetworkAccessManager* shared = [] {
        // Owned by the application object so that it goes before Qt does.
        auto* made = new QNetworkAccessManager(QCoreApplication::instance());
        // A request that carries a credential must not take it, or its body, wherever a Location
        // header points: a 3xx comes back as the answer. Requests that carry none may opt in.
        made->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        return made;
    }();
    return *shared;
}

void followRedirects(QNetworkRequest& request)
{
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
}

std::optional<QByteArray> Answer::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

QUrl address(const QUrl& base, const QString& path)
{
    QUrl url = base;
    QString joined = url.path(QUrl::FullyEncoded);
    if (!joined.endsWith(QLatin1Char('/')))
        joined += QLatin1Char('/');
    joined += path;
    url.setPath(joined, QUrl::StrictMode);
    return url;
}

QNetworkRequest request(const QUrl& base, const QString& path, int timeoutMs)
{
    QNetworkRequest request(address(base, path));
    request.setTransferTimeout(timeoutMs);
    return request;
}

QCoro::Task<Answer> send(
    QNetworkRequest request, QByteArray verb, QByteArray body, Delivery delivery, const QObject* abortWith)
{
    QThread* const home = mainThread();
    QThread* const caller = QThread::currentThread();
    if (caller == home)
        co_return co_await sendHere(std::move(request), std::move(verb), std::move(body), delivery, abortWith);

    // From another thread: the request is made on the main thread, and the caller goes on where it was.
    if (abortWith)
        throw std::logic_error("a request abandoned with an object is sent from the main thread only");
    co_await QCoro::moveToThread(home);
    Answer answer = co_await sendHere(std::move(request), std::move(verb), std::move(body), delivery, nullptr);
    co_await QCoro::moveToThread(caller);
    co_return answer;
}

namespace {

QCoro::Task<Answer> sendHere(
    QNetworkRequest request, QByteArray verb, QByteArray body, Delivery delivery, const QObject* abortWith)
{
    QNetworkReply* sent = nullptr;
    if (delivery == Delivery::atMostOnce) {
        auto* once = new OneShotBody(body);
        request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
        request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        sent = manager().sendCustomRequest(request, verb, once);
        once->setParent(sent);
    } else if (verb == "GET" && body.isEmpty()) {
        sent = manager().get(request);
    } else if (verb == "POST") {
        sent = manager().post(request, body);
    } else {
        sent = manager().sendCustomRequest(request, verb, body);
    }
    ReplyPointer reply(sent);
    bool abandoned = false;
    if (abortWith) {
        QObject::connect(abortWith, &QObject::destroyed, sent, [sent, &abandoned] {
            abandoned = true;
            sent->abort();
        });
    }
    if (!reply->isFinished())
        co_await reply.get();
    if (abortWith)
        QObject::disconnect(abortWith, nullptr, sent, nullptr);

    Answer answer;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && isAnswerError(reply->error())) {
        answer.status = status.toInt();
        answer.headers = reply->rawHeaderPairs();
        answer.body = reply->readAll();
    } else {
        answer.failure = describe(reply.get(), abandoned);
        answer.lost = lostBy(reply->error());
    }
    co_return answer;
}

} // namespace

} // namespace kestrove::Network
