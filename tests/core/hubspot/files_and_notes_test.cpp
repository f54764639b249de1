#include "crm_test_support.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTimeZone>

using namespace kestrove;
using fakes::Answer;
using fakes::FakeHubSpot;
using test::failureOf;

namespace {

const QByteArray audio = QByteArray("\x00\x01ftypM4A \r\n--not-a-boundary\r\n\xff", 28);

QString writeFile(const QString& name, const QByteArray& bytes)
{
    const QString path = test::dataRoot() + u'/' + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

QByteArray boundaryOf(const fakes::RecordedRequest& request)
{
    static const QRegularExpression form(QStringLiteral(
        "^multipart/form-data; boundary=(kestrove-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12})$"));
    const auto match = form.match(QString::fromLatin1(request.header("Content-Type")));
    EXPECT_TRUE(match.hasMatch()) << request.header("Content-Type").toStdString();
    return match.captured(1).toLatin1();
}

QByteArray expectedUpload(const QByteArray& boundary, const QByteArray& folder, const QByteArray& name,
    const QByteArray& contentType, const QByteArray& bytes)
{
    return "--" + boundary + "\r\n" + "Content-Disposition: form-data; name=\"folderPath\"\r\n" + "\r\n" + folder
        + "\r\n" + "--" + boundary + "\r\n" + "Content-Disposition: form-data; name=\"options\"\r\n" + "\r\n"
        + R"({"access":"PRIVATE","overwrite":false,"duplicateValidationStrategy":"NONE","duplicateValidationScope":"EXACT_FOLDER"})"
        + "\r\n" + "--" + boundary + "\r\n" + "Content-Disposition: form-data; name=\"file\"; filename=\"" + name
        + "\"\r\n" + "Content-Type: " + contentType + "\r\n" + "\r\n" + bytes + "\r\n--" + boundary + "--\r\n";
}

} // namespace

class FilesAndNotes : public test::CrmTest { };

TEST_F(FilesAndNotes, UploadsTheFileInTheExactMultipartBody)
{
    const QString path = writeFile("visit-7-trimmed.m4a", audio);
    EXPECT_EQ(test::await(client().uploadFile(path, std::nullopt, "/kestrove")), "file-1");

    const auto sent = crm.requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_EQ(sent[0].rawPath, "/files/v3/files");
    EXPECT_EQ(sent[0].header("Authorization"), "Bearer pat-test-token");
    const QByteArray boundary = boundaryOf(sent[0]);
    EXPECT_EQ(sent[0].body, expectedUpload(boundary, "/kestrove", "visit-7-trimmed.m4a", "audio/mp4", audio));
}

TEST_F(FilesAndNotes, AGivenNameNamesTheFileButTheContentTypeFollowsThePath)
{
    const QString path = writeFile("visit.m4a", "abc");
    test::await(client().uploadFile(path, QStringLiteral("Transcript.txt"), "/kestrove"));
    const auto sent = crm.requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].body, expectedUpload(boundaryOf(sent[0]), "/kestrove", "Transcript.txt", "audio/mp4", "abc"));
}

TEST_F(FilesAndNotes, NothingInTheNamesCanBreakTheMultipartFraming)
{
    const QString path = writeFile("visit.txt", "abc");
    struct Case {
        std::optional<QString> name;
        QString folder;
        QByteArray sentName;
        QByteArray sentFolder;
    };
    const std::vector<Case> cases {
        { QStringLiteral("a\"b.txt\r\nContent-Type: text/html"), "/kestrove", "ab.txtContent-Type: text/html",
            "/kestrove" },
        { QStringLiteral(""), "/kes\"trove\r\n--x", "visit.txt", "/kestrove--x" },
        { QStringLiteral("\"\r\n"), "/kestrove", "visit.txt", "/kestrove" },
        { QStringLiteral("Café visit.txt"), "/kestrove", "Caf\xc3\xa9 visit.txt", "/kestrove" },
    };
    for (const Case& c : cases) {
        crm.clearRequests();
        test::await(client().uploadFile(path, c.name, c.folder));
        const auto sent = crm.requests();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].body, expectedUpload(boundaryOf(sent[0]), c.sentFolder, c.sentName, "text/plain", "abc"));
    }
}

TEST_F(FilesAndNotes, EveryUploadHasItsOwnBoundary)
{
    const QString path = writeFile("visit.m4a", "abc");
    test::await(client().uploadFile(path, std::nullopt, "/kestrove"));
    test::await(client().uploadFile(path, std::nullopt, "/kestrove"));
    const auto sent = crm.requests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_NE(boundaryOf(sent[0]), boundaryOf(sent[1]));
}

TEST_F(FilesAndNotes, AnUnreadableFileFailsBeforeAnyRequest)
{
    EXPECT_THROW(
        test::await(client().uploadFile(test::dataRoot() + "/missing.m4a", std::nullopt, "/kestrove")), FileError);
    EXPECT_TRUE(crm.requests().empty());
}

TEST_F(FilesAndNotes, AnUploadAnswerWithoutIdIsAnError)
{
    crm.script("POST", FakeHubSpot::files, Answer::json(R"({"id":12})", 201));
    const HubSpotError error = failureOf(client().uploadFile(writeFile("a.wav", "x"), std::nullopt, "/kestrove"));
    EXPECT_EQ(error.userText(), "HubSpot returned 200: file upload returned no id");
}

TEST(HubSpotClientMimeType, FollowsTheExtensionOfThePath)
{
    const std::vector<std::pair<QString, QString>> cases {
        { "/a/visit-trimmed.m4a", "audio/mp4" },
        { "/a/clip.MP4", "audio/mp4" },
        { "/a/song.mp3", "audio/mpeg" },
        { "/a/take.wav", "audio/wav" },
        { "/a/notes.TXT", "text/plain" },
        { "/a/archive.tar.gz", "application/octet-stream" },
        { "/a/dir.m4a/README", "application/octet-stream" },
        { "/a/noextension", "application/octet-stream" },
    };
    for (const auto& [path, type] : cases)
        EXPECT_EQ(HubSpotClient::mimeType(path), type) << path.toStdString();
}

TEST_F(FilesAndNotes, CreatesANoteOnTheDealWithItsAttachments)
{
    HubSpotClient noting = client();
    noting.clock = [] { return QDateTime(QDate(2024, 5, 1), QTime(19, 30, 5, 750), QTimeZone("Australia/Brisbane")); };
    const QString id = test::await(noting.createNote("<p>Visit &amp; test drive</p>", "8812", { "file-1", "file-2" }));
    EXPECT_EQ(id, "note-1");

    const auto sent = crm.requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_EQ(sent[0].rawPath, "/crm/v3/objects/notes");
    EXPECT_EQ(sent[0].header("Content-Type"), "application/json");
    EXPECT_FALSE(sent[0].body.contains('\n'));
    EXPECT_EQ(sent[0].json(), test::props(R"({
        "properties": {"hs_timestamp": "2024-05-01T09:30:05Z", "hs_note_body": "<p>Visit &amp; test drive</p>",
                       "hs_attachment_ids": "file-1;file-2"},
        "associations": [{"to": {"id": "8812"},
                          "types": [{"associationCategory": "HUBSPOT_DEFINED", "associationTypeId": 214}]}]
    })"));
}

TEST_F(FilesAndNotes, ANoteWithoutAttachmentsHasNoAttachmentKey)
{
    test::await(client().createNote("<p>Visit</p>", "8812", {}));
    const auto sent = crm.requests();
    ASSERT_EQ(sent.size(), 1u);
    const QJsonObject properties = sent[0].json().value("properties").toObject();
    EXPECT_FALSE(properties.contains("hs_attachment_ids"));
    EXPECT_EQ(properties.value("hs_note_body"), "<p>Visit</p>");
}

TEST_F(FilesAndNotes, AFileIsFoundAgainOnlyByItsOwnNameInItsFolder)
{
    const QString path = writeFile("v-trimmed-1A2B3C4D.m4a", audio);
    const HubSpotClient crmClient = client();
    // Look-alikes: the name in another folder, a longer name, another extension.
    test::await(crmClient.uploadFile(path, QStringLiteral("v-trimmed-1A2B3C4D.m4a"), QStringLiteral("/elsewhere")));
    test::await(crmClient.uploadFile(path, QStringLiteral("v-trimmed-1A2B3C4D-2.m4a"), QStringLiteral("/kestrove")));
    test::await(crmClient.uploadFile(path, QStringLiteral("v-trimmed-1A2B3C4D.txt"), QStringLiteral("/kestrove")));
    EXPECT_EQ(test::await(crmClient.storedFile("v-trimmed-1A2B3C4D.m4a", "/kestrove")), std::nullopt);

    const QString ours = test::await(crmClient.uploadFile(path, std::nullopt, QStringLiteral("/kestrove")));
    EXPECT_EQ(test::await(crmClient.storedFile("v-trimmed-1A2B3C4D.m4a", "/kestrove")), ours);

    const auto searches = crm.requests("GET", FakeHubSpot::fileSearch);
    ASSERT_FALSE(searches.empty());
    EXPECT_EQ(searches[0].queryValue("name"), "v-trimmed-1A2B3C4D");

    // A page further on is read too.
    crm.script("GET", FakeHubSpot::fileSearch,
        { FakeHubSpot::searchAnswer({}, 0, QStringLiteral("page-2")),
            Answer::json(QJsonObject { { "results",
                QJsonArray { QJsonObject { { "id", "77" }, { "path", "/KESTROVE/v-trimmed-1A2B3C4D.m4a" } } } } }) });
    EXPECT_EQ(test::await(crmClient.storedFile("v-trimmed-1A2B3C4D.m4a", "/kestrove")), "77");
    EXPECT_EQ(crm.requests("GET", FakeHubSpot::fileSearch).back().queryValue("after"), "page-2");
}

TEST_F(FilesAndNotes, ANoteIsFoundAgainOnItsDealByTheMarkItCarries)
{
    const HubSpotClient crmClient = client();
    test::await(crmClient.createNote("<p>Another visit</p><!-- kestrove-visit AAA -->", "4242", {}));
    test::await(crmClient.createNote("<p>Ours, on another deal</p><!-- kestrove-visit BBB -->", "9999", {}));
    EXPECT_EQ(test::await(crmClient.noteOnDeal("4242", "kestrove-visit BBB")), std::nullopt);

    const QString ours = test::await(crmClient.createNote("<p>Ours</p><!-- kestrove-visit BBB -->", "4242", {}));
    EXPECT_EQ(test::await(crmClient.noteOnDeal("4242", "kestrove-visit BBB")), ours);
    const auto read = crm.requests("POST", FakeHubSpot::noteBatchRead).back().json();
    EXPECT_EQ(read["properties"].toArray(), QJsonArray { "hs_note_body" });
    EXPECT_EQ(read["inputs"].toArray().size(), 2);
    EXPECT_EQ(
        crm.requests("GET", FakeHubSpot::notesOfDeal).back().rawPath, "/crm/v4/objects/deals/4242/associations/notes");
}
