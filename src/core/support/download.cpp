#include "support/download.h"

#include "support/network.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>

#include <QCoro/QCoroNetworkReply>

#include <algorithm>

namespace kestrove::Download {
namespace {

constexpr int kDownloadTimeoutMs = 60000;
constexpr double kReportStep = 0.005;

} // namespace

QCoro::Task<> toFile(QUrl url, QString destination, std::function<void(double)> progress)
{
    // Written beside the destination and put in place only when the whole file has arrived.
    QSaveFile file(destination);
    if (!file.open(QIODevice::WriteOnly))
        throw Error(QStringLiteral("“%1” could not be written: %2").arg(destination, file.errorString()));

    QNetworkRequest request(url);
    request.setTransferTimeout(kDownloadTimeoutMs);
    // Downloads are public files without credentials: they may be served from elsewhere.
    Network::followRedirects(request);
    Network::ReplyPointer reply(Network::manager().get(request));
    double lastReported = -1.0;
    bool writeFailed = false;
    const auto keep = [&] {
        const QByteArray chunk = reply->readAll();
        if (!writeFailed && file.write(chunk) != chunk.size())
            writeFailed = true;
    };
    QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), keep);
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, reply.get(), [&](qint64 written, qint64 expected) {
        // Without a length from the server there is nothing to measure against (Qt would report
        // the end as a whole).
        if (expected < 1 || !reply->header(QNetworkRequest::ContentLengthHeader).isValid())
            return;
        const double fraction = std::min(1.0, double(written) / double(expected));
        if (fraction > lastReported + kReportStep) {
            lastReported = fraction;
            progress(fraction);
        }
    });
    if (!reply->isFinished())
        co_await reply.get();
    keep();
    QObject::disconnect(reply.get(), nullptr, nullptr, nullptr);

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (reply->error() != QNetworkReply::NoError) {
        file.cancelWriting();
        throw NetworkError(reply->errorString());
    }
    // Only a successful answer is the file; an error page is not.
    if (!status.isValid() || status.toInt() < 200 || status.toInt() > 299) {
        file.cancelWriting();
        throw NetworkError(QStringLiteral("The download failed: the server answered %1.").arg(status.toInt()));
    }
    if (writeFailed || !file.commit())
        throw Error(QStringLiteral("“%1” could not be written: %2").arg(destination, file.errorString()));
}

QByteArray fileDigest(const QString& path, QCryptographicHash::Algorithm algorithm)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(algorithm);
    if (!hash.addData(&file))
        return {};
    return hash.result().toHex();
}

} // namespace kestrove::Download
