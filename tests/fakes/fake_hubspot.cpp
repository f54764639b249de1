/*
 * Fills in the CRM routes when constructed: plain reads and searches get fixed answers, while
 * uploads, note creation and the lookups of what they stored run handlers over one shared store. A
 * create takes an id from a common counter, records what was sent, and then lets the test's hook
 * replace the answer, so a test can have something stored that the client never heard of. The
 * handlers run on the server's threads while the test calls in from its own, so the store is read
 * and written under its mutex.
 */
#include "fake_hubspot.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <atomic>
#include <memory>
#include <mutex>

namespace kestrove::fakes {

// The lock guards the other three members. An upload lands in both lists: its bytes and folder in
// stored, its JSON record in fileRecords.
struct FakeHubSpot::Store {
    std::mutex lock;
    std::vector<Stored> stored;
    std::vector<QJsonObject> fileRecords; // as a file search gives them, in upload order
    AfterStore hook;
};

namespace {

struct Part {
    QByteArray name;
    QByteArray filename;
    QByteArray content;
};

// The parts of a multipart/form-data body.
std::vector<Part> formParts(const RecordedRequest& request)
{
    const QByteArray type = request.header("Content-Type");
    const qsizetype at = type.indexOf("boundary=");
    if (at < 0)
        return {};
    // The boundary is taken as the rest of the header after the nine characters of "boundary=", so
    // it has to be the last parameter and unquoted. With "boundary=abc" the separator is "--abc".
    const QByteArray separator = "--" + type.mid(at + 9).trimmed();
    std::vector<Part> parts;
    qsizetype from = request.body.indexOf(separator);
    while (from >= 0) {
        // The 2 skips the line break after the separator. At the closing "--abc--" it skips the
        // final dashes instead; no further separator follows, so the loop ends there.
        const qsizetype headersAt = from + separator.size() + 2;
        // The line break before a separator belongs to the separator, so the part's content ends
        // ahead of it and keeps its own trailing bytes.
        const qsizetype next = request.body.indexOf("\r\n" + separator, headersAt);
        if (next < 0)
            break;
        const qsizetype blank = request.body.indexOf("\r\n\r\n", headersAt);
        if (blank < 0 || blank > next)
            break;
        const QByteArray headers = request.body.mid(headersAt, blank - headersAt);
        // The word boundary keeps this pattern from matching inside filename="...". A field that
        // is absent is captured as empty text.
        static const QRegularExpression nameField(QStringLiteral(R"re(\bname="([^"]*)")re"));
        static const QRegularExpression fileField(QStringLiteral(R"re(\bfilename="([^"]*)")re"));
        const QString text = QString::fromUtf8(headers);
        parts.push_back({ nameField.match(text).captured(1).toUtf8(), fileField.match(text).captured(1).toUtf8(),
            request.body.mid(blank + 4, next - blank - 4) });
        // Steps over the line break so that from stands on the separator again, as the top of the
        // loop expects.
        from = next + 2;
    }
    return parts;
}

} // namespace

FakeHubSpot::FakeHubSpot() : store_(std::make_shared<Store>())
{
    const Answer noResults = searchAnswer({});
    for (const QString& pattern : { dealSearch, contactSearch })
        script("POST", pattern, noResults);
    script("POST", dealBatchRead, Answer::json(R"({"status":"COMPLETE","results":[]})"));
    for (const QString& pattern : { deals, owners, pipelines, dealsOfContact, contactsOfDeal })
        script("GET", pattern, Answer::json(R"({"results":[]})"));
    script("GET", deal, error(404, QStringLiteral("Object not found.")));
    script("GET", owner, error(404, QStringLiteral("Owner not found.")));

    // One counter serves files and notes, so a file followed by a note gets "file-1" and "note-2".
    // It is atomic because creates may run on several threads at once.
    auto created = std::make_shared<std::atomic<int>>(0);
    // The handlers capture this pointer instead of the object: store_ is destroyed before the base
    // class destructor runs, and a handler still working then needs its store.
    const std::shared_ptr<Store> store = store_;
    // Stores, then lets the hook have its say before the CRM answers.
    const auto keep = [store](Stored stored, QJsonObject answer) {
        // The hook is copied under the lock and called after it is released. The mutex is not
        // recursive, so a hook that calls stored() or afterStore() would otherwise deadlock.
        AfterStore hook;
        {
            std::lock_guard<std::mutex> held(store->lock);
            store->stored.push_back(stored);
            hook = store->hook;
        }
        if (hook) {
            if (std::optional<Answer> instead = hook(stored))
                return *instead;
        }
        return Answer::json(answer, 201);
    };
    createFile_ = [created, store, keep](const RecordedRequest& request) {
        QString folder;
        QString fileName;
        QByteArray bytes;
        for (const Part& part : formParts(request)) {
            if (part.name == "folderPath")
                folder = QString::fromUtf8(part.content);
            if (part.name == "file") {
                fileName = QString::fromUtf8(part.filename);
                bytes = part.content;
            }
        }
        const QString id = QStringLiteral("file-") + QString::number(++*created);
        const QFileInfo named(fileName);
        // The name is split at its last dot: "report.v2.pdf" gives the name "report.v2" and the
        // extension "pdf".
        const QJsonObject record { { "id", id }, { "name", named.completeBaseName() }, { "extension", named.suffix() },
            { "path", folder + u'/' + fileName }, { "size", bytes.size() }, { "access", "PRIVATE" }, { "archived", false } };
        {
            // This block has to end before keep is called, as keep takes the same lock. The record
            // is in place before the hook runs, so a search finds the file even when the hook
            // drops the answer.
            std::lock_guard<std::mutex> held(store->lock);
            store->fileRecords.push_back(record);
        }
        return keep(Stored { QStringLiteral("file"), id, fileName, {}, {}, {}, folder, bytes }, record);
    };
    handle("POST", files, createFile_);
    createNote_ = [created, keep](const RecordedRequest& request) {
        const QJsonObject note = request.json();
        const QString body = note["properties"].toObject()["hs_note_body"].toString();
        QStringList deals;
        // Going through a variant accepts an id sent as text or as a number: "42" and 42 both
        // become "42", the form the association lookup compares with.
        for (const QJsonValue& association : note["associations"].toArray())
            deals << association.toObject()["to"].toObject()["id"].toVariant().toString();
        const QString id = QStringLiteral("note-") + QString::number(++*created);
        return keep(Stored { QStringLiteral("note"), id, {}, body, deals, note["properties"].toObject(), {}, {} },
            QJsonObject { { "id", id }, { "properties", note["properties"] } });
    };
    handle("POST", notes, createNote_);
    // A file search by name: every file whose name holds the text, first uploaded first.
    handle("GET", fileSearch, [store](const RecordedRequest& request) {
        const QString name = request.queryValue(QStringLiteral("name"));
        QJsonArray results;
        std::lock_guard<std::mutex> held(store->lock);
        for (const QJsonObject& file : store->fileRecords) {
            // Record names carry no extension, so "report" finds an uploaded report.pdf and
            // "report.pdf" does not. Without a name in the query every file matches.
            if (file["name"].toString().contains(name, Qt::CaseInsensitive))
                results.append(file);
        }
        return Answer::json(QJsonObject { { "results", results } });
    });
    handle("GET", notesOfDeal, [store](const RecordedRequest& request) {
        // Counted from the end, in "crm/v4/objects/deals/7/associations/notes" the third segment
        // is the deal id, "7".
        const QString deal = request.path.section(u'/', -3, -3);
        QJsonArray ids;
        std::lock_guard<std::mutex> held(store->lock);
        for (const Stored& stored : store->stored) {
            if (stored.kind == QLatin1String("note") && stored.deals.contains(deal))
                ids.append(stored.id);
        }
        return associations(ids);
    });
    handle("POST", noteBatchRead, [store](const RecordedRequest& request) {
        QJsonArray results;
        std::lock_guard<std::mutex> held(store->lock);
        // Results follow the order of the requested ids. An unknown id is left out, and the status
        // stays "COMPLETE".
        for (const QJsonValue& input : request.json()["inputs"].toArray()) {
            const QString id = input.toObject()["id"].toString();
            for (const Stored& stored : store->stored) {
                if (stored.kind == QLatin1String("note") && stored.id == id)
                    results.append(record(id, QJsonObject { { "hs_note_body", stored.body } }));
            }
        }
        return Answer::json(QJsonObject { { "status", "COMPLETE" }, { "results", results } });
    });
    for (const QString& pattern : { deal, contact }) {
        handle("PATCH", pattern, [](const RecordedRequest& request) {
            // Echoes just the properties that were sent, under the id from the path. Nothing is
            // stored, so a later GET of the record still gives its scripted answer.
            QJsonObject answer = record(request.path.section(u'/', -1), request.json().value("properties").toObject());
            return Answer::json(answer);
        });
    }
}

// Replaces the earlier hook; an empty function removes it. A create that has already copied the
// old hook still calls that one.
void FakeHubSpot::afterStore(AfterStore hook)
{
    std::lock_guard<std::mutex> held(store_->lock);
    store_->hook = std::move(hook);
}

std::vector<FakeHubSpot::Stored> FakeHubSpot::stored() const
{
    std::lock_guard<std::mutex> held(store_->lock);
    return store_->stored;
}

// Picks the create by path alone and ignores requests for other paths. The create runs on the
// caller's thread with a new id, and the hook is called for it too, though its answer is
// discarded.
void FakeHubSpot::storeLate(const RecordedRequest& request)
{
    // The handlers are set once, in the constructor, and never change.
    if (matches(files, request.rawPath))
        createFile_(request);
    else if (matches(notes, request.rawPath))
        createNote_(request);
}

void FakeHubSpot::requireToken(const QByteArray& token)
{
    const QByteArray expected = "Bearer " + token;
    // The header value is compared whole, so the scheme's spelling and case count as well as the
    // token.
    setGate([expected](const RecordedRequest& request) -> std::optional<Answer> {
        if (request.header("Authorization") == expected)
            return std::nullopt;
        return error(401, QStringLiteral("Authentication credentials not found."));
    });
}

QJsonObject FakeHubSpot::record(const QString& id, const QJsonObject& properties)
{
    return QJsonObject { { "id", id }, { "properties", properties } };
}

Answer FakeHubSpot::searchAnswer(
    const QList<QJsonObject>& records, std::optional<int> total, const std::optional<QString>& after)
{
    QJsonArray results;
    for (const QJsonObject& item : records)
        results.append(item);
    // A total of its own lets a page announce more matches than it holds: two records with total 5
    // and after "2" read as the first page of five.
    QJsonObject body { { "results", results }, { "total", total.value_or(static_cast<int>(records.size())) } };
    if (after)
        body.insert("paging", QJsonObject { { "next", QJsonObject { { "after", *after } } } });
    return Answer::json(body);
}

Answer FakeHubSpot::associations(const QJsonArray& toObjectIds)
{
    QJsonArray results;
    for (const QJsonValue& id : toObjectIds)
        results.append(QJsonObject { { "toObjectId", id }, { "associationTypes", QJsonArray() } });
    return Answer::json(QJsonObject { { "results", results } });
}

Answer FakeHubSpot::error(int status, const QString& message)
{
    return Answer::json(
        QJsonObject { { "status", "error" }, { "message", message }, { "category", "VALIDATION_ERROR" } }, status);
}

Answer FakeHubSpot::busy(int status, const std::optional<QByteArray>& retryAfter)
{
    // Any status other than 429 gets the "Service unavailable" text.
    Answer answer = error(status,
        status == 429 ? QStringLiteral("You have reached your secondly limit.")
                      : QStringLiteral("Service unavailable"));
    return retryAfter ? answer.withHeader("Retry-After", *retryAfter) : answer;
}

void FakeHubSpot::putDeal(const QString& id, const QJsonObject& properties)
{
    // Patterns are matched against the raw path, so the id is encoded: "a/b" becomes "a%2Fb" and
    // stays one segment, and a "*" becomes "%2A" instead of a wildcard.
    script("GET", QStringLiteral("crm/v3/objects/deals/") + QString::fromLatin1(QUrl::toPercentEncoding(id)),
        Answer::json(record(id, properties)));
}

} // namespace kestrove::fakes
