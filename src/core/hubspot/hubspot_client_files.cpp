/*
 * Uploads files and creates notes on deals, and finds files and notes that the CRM already holds.
 * Both writes hand their request a look-up that can find an earlier result: an upload falls back
 * to searching by stored name and folder, while a note carries only what its caller supplies. The
 * searches follow the answer's cursor from page to page, up to a fixed number of pages, and return
 * nullopt when nothing matches. Names and folders are cleaned the same way for storing and for
 * searching, and the two must stay in step or an uploaded file would not be found again.
 */
#include "hubspot/board_lists.h"
#include "hubspot/crm_answer.h"
#include "hubspot/hubspot_client.h"

#include "support/file_error.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QUuid>

namespace kestrove {
namespace {

// Private, never overwriting, no duplicate check.
constexpr char uploadOptions[]
    = R"({"access":"PRIVATE","overwrite":false,"duplicateValidationStrategy":"NONE","duplicateValidationScope":"EXACT_FOLDER"})";

constexpr int noteToDeal = 214;

// Pages of a look-up read before giving up on finding anything further.
constexpr int mostPages = 20;
constexpr int notesPerRead = 100;

// A quote, CR or LF would end a multipart parameter or header early; they are dropped.
QString framingSafe(QString text)
{
    text.remove(u'"');
    text.remove(u'\r');
    text.remove(u'\n');
    return text;
}

// Multipart framing needs CRLF line ends. An empty line made with `line({})` separates the headers
// of a part from its content.
QByteArray line(const QByteArray& text)
{
    return text + "\r\n";
}

// The name a file is stored under: as asked, or the file's own.
QString storedName(const std::optional<QString>& name, const QString& path)
{
    // The test for emptiness comes after the cleaning, so a requested name made only of dropped
    // characters also gives way to the file's own name.
    QString fileName = framingSafe(name.value_or(QString()));
    return fileName.isEmpty() ? framingSafe(QFileInfo(path).fileName()) : fileName;
}

} // namespace

QString HubSpotClient::mimeType(const QString& path)
{
    // Only the text after the last dot counts, in any case: "Call.M4A" gives audio/mp4. The file
    // itself is not opened.
    const QString extension = QFileInfo(path).suffix().toLower();
    if (extension == QLatin1String("m4a") || extension == QLatin1String("mp4"))
        return QStringLiteral("audio/mp4");
    if (extension == QLatin1String("mp3"))
        return QStringLiteral("audio/mpeg");
    if (extension == QLatin1String("wav"))
        return QStringLiteral("audio/wav");
    if (extension == QLatin1String("txt"))
        return QStringLiteral("text/plain");
    return QStringLiteral("application/octet-stream");
}

QCoro::Task<QString> HubSpotClient::uploadFile(
    QString path, std::optional<QString> name, QString folder, StoredLookUp stored) const
{
    const QString fileName = storedName(name, path);
    // A fresh random boundary for each upload keeps it from turning up inside the file's bytes,
    // where it would end the part early.
    const QByteArray boundary = "kestrove-" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces).toUpper();
    const QByteArray separator = line("--" + boundary);

    QByteArray body;
    body += separator;
    body += line(R"(Content-Disposition: form-data; name="folderPath")");
    body += line({});
    body += line(framingSafe(folder).toUtf8());
    body += separator;
    body += line(R"(Content-Disposition: form-data; name="options")");
    body += line({});
    body += line(uploadOptions);
    body += separator;
    body += line(R"(Content-Disposition: form-data; name="file"; filename=")" + fileName.toUtf8() + '"');
    body += line("Content-Type: " + framingSafe(mimeType(path)).toUtf8());
    body += line({});

    // The whole file is read into memory before the request is made, so a file that cannot be read
    // throws without anything being sent.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(path, file.errorString());
    const QByteArray bytes = file.readAll();
    // readAll() returns whatever it got before an error, so without this check a truncated file
    // could be uploaded as if complete.
    if (file.error() != QFileDevice::NoError)
        throw FileError(path, file.errorString());
    body += bytes;
    // The CRLF before the closing boundary belongs to the boundary, not to the file, so the stored
    // bytes match those on disk. The final "--" ends the body.
    body += "\r\n--" + boundary + "--\r\n";

    Request upload { QByteArrayLiteral("POST"), address(QStringLiteral("files/v3/files")), body,
        "multipart/form-data; boundary=" + boundary };
    // The default look-up holds its own copies of the client, name and folder, so it does not
    // depend on this object. It uses the name already chosen above, not the caller's optional one.
    upload.stored = stored ? std::move(stored)
                           : StoredLookUp([self = *this, fileName, folder] { return self.storedFile(fileName, folder); });
    const QJsonObject answer = co_await send(*this, std::move(upload));
    const QJsonValue id = answer.value(QLatin1String("id"));
    // The request itself succeeded, hence status 200, but without an id the caller would have
    // nothing to attach.
    if (!id.isString())
        throw HubSpotError::api(200, QStringLiteral("file upload returned no id"));
    co_return id.toString();
}

QCoro::Task<QString> HubSpotClient::createNote(
    QString body, QString dealID, QStringList attachmentIDs, StoredLookUp stored) const
{
    QJsonObject properties {
        { "hs_timestamp", clock().toUTC().toString(Qt::ISODate) },
        { "hs_note_body", body },
    };
    // Several ids share one text, so "11" and "12" become "11;12". With no attachments the
    // property is left out altogether.
    if (!attachmentIDs.isEmpty())
        properties.insert("hs_attachment_ids", attachmentIDs.join(u';'));
    // The link to the deal travels in the same request as the note, so no second call is needed to
    // attach it.
    const QJsonObject association {
        { "to", QJsonObject { { "id", dealID } } },
        { "types",
            QJsonArray {
                QJsonObject { { "associationCategory", "HUBSPOT_DEFINED" }, { "associationTypeId", noteToDeal } } } },
    };
    const QJsonObject note { { "properties", properties }, { "associations", QJsonArray { association } } };
    Request create = jsonRequest(QByteArrayLiteral("POST"), QStringLiteral("crm/v3/objects/notes"), note);
    create.stored = std::move(stored);
    const QJsonObject answer = co_await send(*this, std::move(create));
    const QJsonValue id = answer.value(QLatin1String("id"));
    if (!id.isString())
        throw HubSpotError::api(200, QStringLiteral("note creation returned no id"));
    co_return id.toString();
}

QCoro::Task<std::optional<QString>> HubSpotClient::storedFile(QString name, QString folder) const
{
    // The copy lives in the coroutine's frame, so the later page reads do not rely on the caller's
    // object outliving the awaits.
    const HubSpotClient self = *this;
    name = framingSafe(name);
    // Folder "/calls" and name "a.m4a" give "/calls/a.m4a", the form compared with each file's
    // path below.
    const QString path = framingSafe(folder) + u'/' + name;
    const QFileInfo asNamed(name);
    std::optional<QString> after;
    for (int page = 0; page < mostPages; ++page) {
        // The search takes the name without its last extension: "call.1.m4a" is looked up as
        // "call.1", with "m4a" left for the comparison below.
        Query query { { QStringLiteral("name"), asNamed.completeBaseName() },
            { QStringLiteral("limit"), QStringLiteral("100") } };
        if (after)
            query.append({ QStringLiteral("after"), *after });
        const QJsonObject answer = co_await self.get(QStringLiteral("files/v3/files/search"), query);
        for (const QJsonObject& file : CrmAnswer::results(answer)) {
            const std::optional<QString> id = CrmAnswer::idText(file.value(QLatin1String("id")));
            const std::optional<QString> stored = CrmAnswer::text(file, QStringLiteral("path"));
            // A file that reports its path is judged by that path alone, ignoring case. Name and
            // extension are compared only when no path came; there the name must match exactly,
            // while the extension may differ in case.
            const bool named = stored ? stored->compare(path, Qt::CaseInsensitive) == 0
                                      : CrmAnswer::text(file, QStringLiteral("name")) == asNamed.completeBaseName()
                    && CrmAnswer::text(file, QStringLiteral("extension"))
                            .value_or(QString())
                            .compare(asNamed.suffix(), Qt::CaseInsensitive)
                        == 0;
            if (id && named)
                co_return id;
        }
        after = BoardLists::nextCursor(answer);
        if (!after)
            break;
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> HubSpotClient::noteOnDeal(QString dealID, QString mark) const
{
    const HubSpotClient self = *this;
    const QString associations
        = QStringLiteral("crm/v4/objects/deals/%1/associations/notes").arg(segment(dealID, QStringLiteral("Deal")));
    // The associations give only note ids, so the ids are gathered first and the note texts are
    // read afterwards in batches.
    QStringList notes;
    std::optional<QString> after;
    for (int page = 0; page < mostPages; ++page) {
        Query query { { QStringLiteral("limit"), QStringLiteral("500") } };
        if (after)
            query.append({ QStringLiteral("after"), *after });
        const QJsonObject answer = co_await self.get(associations, query);
        notes += CrmAnswer::associatedIds(answer);
        after = BoardLists::nextCursor(answer);
        if (!after)
            break;
    }
    static const QStringList body { QStringLiteral("hs_note_body") };
    // For 250 notes `first` runs 0, 100, 200 and mid() yields 100, 100 and 50 ids. A deal without
    // notes sends no batch request.
    for (qsizetype first = 0; first < notes.size(); first += notesPerRead) {
        const QJsonObject answer
            = co_await self.sendJson(QByteArrayLiteral("POST"), QStringLiteral("crm/v3/objects/notes/batch/read"),
                BoardLists::batchReadBody(notes.mid(first, notesPerRead), body));
        for (const QJsonObject& note : CrmAnswer::results(answer)) {
            const QJsonObject properties = note.value(QLatin1String("properties")).toObject();
            const std::optional<QString> id = CrmAnswer::idText(note.value(QLatin1String("id")));
            // The match is a case-sensitive substring, so `mark` has to be distinctive and not
            // empty: an empty one would match the first note that has an id.
            if (id && CrmAnswer::text(properties, QStringLiteral("hs_note_body")).value_or(QString()).contains(mark))
                co_return id;
        }
    }
    co_return std::nullopt;
}

} // namespace kestrove
