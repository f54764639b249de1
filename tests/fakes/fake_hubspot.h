#pragma once

// The fake HubSpot CRM: the generic scripted server with the CRM's routes answered by default as
// an empty account would answer them, plus builders for the CRM's answer shapes. Tests script a
// route to change its answers; a later route is added with script()/handle() on its path pattern.

#include "fake_http_server.h"

#include <QJsonArray>

#include <optional>

namespace kestrove::fakes {

class FakeHubSpot : public FakeHttpServer {
public:
    // Route patterns ("*" is one path segment, e.g. a record id).
    static inline const QString deal = QStringLiteral("crm/v3/objects/deals/*");
    static inline const QString deals = QStringLiteral("crm/v3/objects/deals");
    static inline const QString dealSearch = QStringLiteral("crm/v3/objects/deals/search");
    static inline const QString dealBatchRead = QStringLiteral("crm/v3/objects/deals/batch/read");
    static inline const QString contactSearch = QStringLiteral("crm/v3/objects/contacts/search");
    static inline const QString contact = QStringLiteral("crm/v3/objects/contacts/*");
    static inline const QString dealsOfContact = QStringLiteral("crm/v4/objects/contacts/*/associations/deals");
    static inline const QString contactsOfDeal = QStringLiteral("crm/v4/objects/deals/*/associations/contacts");
    static inline const QString notes = QStringLiteral("crm/v3/objects/notes");
    static inline const QString files = QStringLiteral("files/v3/files");
    static inline const QString owners = QStringLiteral("crm/v3/owners");
    static inline const QString owner = QStringLiteral("crm/v3/owners/*");
    static inline const QString pipelines = QStringLiteral("crm/v3/pipelines/deals");

    // Every route answers like an empty account: searches and lists with no results, a record by id
    // with 404, notes and files with new ids ("note-1", "file-1", ...), updates with the record.
    FakeHubSpot();

    // Only requests with "Authorization: Bearer <token>" are served; others get 401.
    void requireToken(const QByteArray& token);

    // A CRM record: {"id": id, "properties": properties}.
    static QJsonObject record(const QString& id, const QJsonObject& properties = {});
    // A search answer: "results", "total" (the count of records unless given), and "paging.next.after".
    static Answer searchAnswer(const QList<QJsonObject>& records, std::optional<int> total = std::nullopt,
        const std::optional<QString>& after = std::nullopt);
    // An association answer whose "toObjectId"s are the given values (text or numbers).
    static Answer associations(const QJsonArray& toObjectIds);
    // The CRM's JSON error body {"status":"error","message": message, ...}.
    static Answer error(int status, const QString& message);
    // 429 or 503, with "Retry-After" when given.
    static Answer busy(int status, const std::optional<QByteArray>& retryAfter = std::nullopt);

    // Answers GET of one deal with this record (other ids keep their answers).
    void putDeal(const QString& id, const QJsonObject& properties);
};

} // namespace kestrove::fakes
