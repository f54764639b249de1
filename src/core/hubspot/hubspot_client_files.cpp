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

// A quote, CR or LF would end a multipart parameter or header early; they are dropped.
QString framingSafe(QString text)
{
    text.remove(u'"');
    text.remove(u'\r');
    text.remove(u'\n');
    return text;
}

QByteArray line(const QByteArray& text)
{
    return text + "\r\n";
}

} // namespace

QString HubSpotClient::mimeType(const QString& path)
{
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

QCoro::Task<QString> HubSpotClient::uploadFile(QString path, std::optional<QString> name, QString folder) const
{
    QString fileName = framingSafe(name.value_or(QString()));
    if (fileName.isEmpty())
        fileName = framingSafe(QFileInfo(path).fileName());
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

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(path, file.errorString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw FileError(path, file.errorString());
    body += bytes;
    body += "\r\n--" + boundary + "--\r\n";

    Request upload { QByteArrayLiteral("POST"), address(QStringLiteral("files/v3/files")), body,
        "multipart/form-data; boundary=" + boundary };
    const QJsonObject answer = co_await send(*this, std::move(upload));
    const QJsonValue id = answer.value(QLatin1String("id"));
    if (!id.isString())
        throw HubSpotError::api(200, QStringLiteral("file upload returned no id"));
    co_return id.toString();
}

QCoro::Task<QString> HubSpotClient::createNote(QString body, QString dealID, QStringList attachmentIDs) const
{
    QJsonObject properties {
        { "hs_timestamp", clock().toUTC().toString(Qt::ISODate) },
        { "hs_note_body", body },
    };
    if (!attachmentIDs.isEmpty())
        properties.insert("hs_attachment_ids", attachmentIDs.join(u';'));
    const QJsonObject association {
        { "to", QJsonObject { { "id", dealID } } },
        { "types",
            QJsonArray {
                QJsonObject { { "associationCategory", "HUBSPOT_DEFINED" }, { "associationTypeId", noteToDeal } } } },
    };
    const QJsonObject note { { "properties", properties }, { "associations", QJsonArray { association } } };
    const QJsonObject answer
        = co_await sendJson(QByteArrayLiteral("POST"), QStringLiteral("crm/v3/objects/notes"), note);
    const QJsonValue id = answer.value(QLatin1String("id"));
    if (!id.isString())
        throw HubSpotError::api(200, QStringLiteral("note creation returned no id"));
    co_return id.toString();
}

} // namespace kestrove
