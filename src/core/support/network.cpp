#include "support/network.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QThread>

#include <QCoro/QCoroNetworkReply>

#include <memory>

namespace kestrove::Network {
namespace {

struct LaterDeleter {
    void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};

// Errors that Qt raises for an HTTP answer it received (as opposed to no answer at all).
bool isAnswerError(QNetworkReply::NetworkError error)
{
    using E = QNetworkReply::NetworkError;
    return error == E::NoError || (error >= E::ContentAccessDenied && error <= E::UnknownContentError)
        || error == E::ProtocolInvalidOperationError
        || (error >= E::InternalServerError && error <= E::UnknownServerError);
}

} // namespace

QNetworkAccessManager& manager()
{
    Q_ASSERT(QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread());
    // Owned by the application object so that it goes before Qt does.
    static QNetworkAccessManager* shared = new QNetworkAccessManager(QCoreApplication::instance());
    return *shared;
}

QNetworkRequest request(const QUrl& base, const QString& path, int timeoutMs)
{
    QUrl url = base;
    QString joined = url.path();
    if (!joined.endsWith(QLatin1Char('/')))
        joined += QLatin1Char('/');
    joined += path;
    url.setPath(joined);
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    return request;
}

QCoro::Task<Answer> send(QNetworkRequest request, QByteArray verb, QByteArray body)
{
    QNetworkReply* sent = nullptr;
    if (verb == "GET" && body.isEmpty())
        sent = manager().get(request);
    else if (verb == "POST")
        sent = manager().post(request, body);
    else
        sent = manager().sendCustomRequest(request, verb, body);
    std::unique_ptr<QNetworkReply, LaterDeleter> reply(sent);
    co_await reply.get();

    Answer answer;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && isAnswerError(reply->error())) {
        answer.status = status.toInt();
        answer.body = reply->readAll();
    } else {
        answer.failure = reply->errorString();
    }
    co_return answer;
}

} // namespace kestrove::Network
