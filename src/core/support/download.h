#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <functional>

namespace kestrove::Download {

// Fetches `url` into `destination` over the application's network manager (main thread). The file
// is written beside the destination and put in place only when the whole answer has arrived with a
// success status; otherwise nothing is left behind and the error is thrown (NetworkError for the
// transfer, Error for the disk). Progress is the fraction received, reported in small steps and
// only when the server states a length.
QCoro::Task<> toFile(QUrl url, QString destination, std::function<void(double)> progress);

// The lower-case hex digest of a file's content; empty when it cannot be read. It reads the whole
// file: run it on the background pool.
QByteArray fileDigest(const QString& path, QCryptographicHash::Algorithm algorithm);

} // namespace kestrove::Download
