#pragma once

// The fake HubSpot CRM: the generic scripted server with the CRM's routes answered by default as
// an empty account would answer them, plus builders for the CRM's answer shapes. Tests script a
// route to change its answers; a later route is added with script()/handle() on its path pattern.

#include "fake_http_server.h"

#include <QJsonArray>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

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
    static inline const QString fileSearch = QStringLiteral("files/v3/files/search");
    static inline const QString notesOfDeal = QStringLiteral("crm/v4/objects/deals/*/associations/notes");
    static inline const QString noteBatchRead = QStringLiteral("crm/v3/objects/notes/batch/read");
    static inline const QString owners = QStringLiteral("crm/v3/owners");
    static inline const QString owner = QStringLiteral("crm/v3/owners/*");
    static inline const QString pipelines = QStringLiteral("crm/v3/pipelines/deals");

    // Every route answers like an empty account: searches and lists with no results, a record by id
    // with 404, notes and files with new ids ("note-1", "file-1", ...), updates with the record.
    // Uploaded files and created notes are kept as the CRM keeps them: a file search by name finds
    // files, and a deal's note associations and a batch read of notes give the notes on a deal.
    FakeHubSpot();

    // What a create stored.
    struct Stored {
        QString kind; // "file" or "note"
        QString id;
        QString name; // a file's name as uploaded (with its extension)
        QString body; // a note's body
        QStringList deals; // the deals a note is on
        QJsonObject properties; // a note's properties as sent
        QString folder; // a file's folder
        QByteArray bytes; // a file's content
    };
    // Called on the server's thread after a create is stored and before it is answered; an answer
    // it gives replaces the CRM's (a dropped connection, a 500), so that what was stored goes unsaid.
    using AfterStore = std::function<std::optional<Answer>(const Stored&)>;
    void afterStore(AfterStore hook);
    // Everything stored so far, in order.
    std::vector<Stored> stored() const;
    // Stores what a create request (a file upload, a note) that was answered otherwise or not at
    // all would have stored: the CRM taking it late. Its answer goes nowhere.
    void storeLate(const RecordedRequest& request);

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

private:
    struct Store;
    std::shared_ptr<Store> store_;
    Handler createFile_;
    Handler createNote_;
};

} // namespace kestrove::fakes
