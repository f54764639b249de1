#pragma once

#include "hubspot/hubspot_error.h"
#include "support/file_error.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <optional>

namespace kestrove {

// The one road to the CRM's REST API: a token and a base address, freely copied; callers build one
// whenever they need it. Every operation is a coroutine that throws HubSpotError. As with any
// member coroutine, await an operation while the client it was called on is alive.
class HubSpotClient {
public:
    // Waits between retries; tests inject one that records the wait and returns at once.
    using Sleeper = std::function<QCoro::Task<>(std::chrono::milliseconds)>;
    using Query = QList<QPair<QString, QString>>;

    // The CRM's public REST API address, shared by every caller.
    static QUrl apiBase();

    HubSpotClient(QString token, QUrl base);

    // A client over the token in KESTROVE_HUBSPOT_TOKEN (taken unchanged); missingToken when unset or empty.
    static HubSpotClient fromEnvironment();

    QString token; // sent as the bearer token, exactly as held
    QUrl base; // scheme and host, no path
    Sleeper sleeper; // real waits unless replaced
    std::chrono::milliseconds timeout { 120000 }; // of each request

    // True when the CRM accepts the token; an unaccepted token throws the CRM's `api` error.
    QCoro::Task<bool> check() const;

    // Stores a local file in the CRM's file store under `folder`; gives the stored file's id. The
    // name defaults to the file's own name. A file that cannot be read throws FileError, unsent.
    QCoro::Task<QString> uploadFile(QString path, std::optional<QString> name, QString folder) const;

    // Files a note with `body` on the deal, attaching the stored files; gives the note's id.
    QCoro::Task<QString> createNote(QString body, QString dealID, QStringList attachmentIDs) const;

    // The content type of a file by its extension.
    static QString mimeType(const QString& path);

private:
    struct Request {
        QByteArray method;
        QUrl url;
        QByteArray body; // empty for none
        QByteArray contentType;
    };

    // `path` under `base`; every record id in it must have gone through `segment`.
    QUrl address(const QString& path, const Query& query = {}) const;
    // A record id as one encoded path segment, so no id can change the path. An id that cannot name
    // a record ("", ".", "..") throws notFound(what + " " + id) without a request.
    static QString segment(const QString& id, const QString& what);

    QCoro::Task<QJsonObject> get(QString path, Query query = {}) const;
    // POST or PATCH of a compact JSON body; a body holding a non-finite number is refused unsent.
    QCoro::Task<QJsonObject> sendJson(QByteArray method, QString path, QJsonObject body) const;

    // The transport: retries and decoding of every request. Operations pass attempt 1.
    QCoro::Task<QJsonObject> send(Request request, int attempt) const;
};

} // namespace kestrove
