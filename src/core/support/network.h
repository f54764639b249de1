#pragma once

#include <QByteArray>
#include <QNetworkRequest>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

class QNetworkAccessManager;

namespace kestrove::Network {

// The application's one network access manager. It lives on the main thread; every request
// goes through it from there.
QNetworkAccessManager& manager();

// What came back for one request. Qt reports 4xx/5xx as errors; here they are ordinary answers.
struct Answer {
    std::optional<int> status; // none when no HTTP answer arrived at all
    QByteArray body;
    QString failure; // the transport's own text when no answer arrived

    bool arrived() const { return status.has_value(); }
};

// Sends one request and waits for the whole answer. Never throws: a transport failure
// (refused, timed out, dropped) is an answer without a status.
QCoro::Task<Answer> send(QNetworkRequest request, QByteArray verb, QByteArray body = {});

// A request to `base` with `path` appended to its path, timing out after `timeoutMs` of silence.
QNetworkRequest request(const QUrl& base, const QString& path, int timeoutMs);

} // namespace kestrove::Network
