// A stand-in for the Ollama-compatible engine. Like the real one it reads OLLAMA_HOST and
// OLLAMA_MODELS, answers GET /api/tags (listing each model whose manifest is in the store) and
// non-streamed POST /api/chat. For tests it also:
//   - appends one JSON line per event to the file named by KESTROVE_FAKE_ENGINE_RECORD: a
//     "started" line with its process id, a "listening" line with the port, arguments and OLLAMA_* environment, then one "request"
//     line per request (method, path, headers, body);
//   - follows the JSON script named by KESTROVE_FAKE_ENGINE_SCRIPT, read again for every request:
//       "startDelayMs": wait this long before listening (read once, at start)
//       "ignoreTerminate": true to ignore the terminate request (read once, at start)
//       "tags": {"status": 500, "body": "..."} answers api/tags with this instead of the listing
//       "chat": [reply, ...] the n-th chat gets the n-th reply, the last one repeating; a reply is
//           {"content": "..."} (a 200 chat answer), {"status": N, "body": "..."} (that answer as
//           it is; "bodyBase64" instead of "body" for bytes that are not text), {"hang": true} (no answer ever), each
//           optionally with "delayMs".
//       "byPrompt": [{"contains": "...", reply fields}, ...] answers a chat whose messages hold the
//           text with that reply instead (the first rule that matches); other chats follow "chat".
//     Without a chat script the answer echoes the last message's content.
// Port 0 in OLLAMA_HOST picks a free port, reported in the "listening" line.

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QString>

#include <httplib.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <optional>
#include <thread>

#include <unistd.h>

namespace {

std::mutex recordLock;
int chatCount = 0;

QString environment(const char* name)
{
    return QString::fromLocal8Bit(qgetenv(name));
}

QJsonObject script()
{
    QFile file(environment("KESTROVE_FAKE_ENGINE_SCRIPT"));
    if (file.fileName().isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

void record(const QJsonObject& event)
{
    const QString path = environment("KESTROVE_FAKE_ENGINE_RECORD");
    if (path.isEmpty())
        return;
    std::lock_guard lock(recordLock);
    QFile file(path);
    if (file.open(QIODevice::Append)) {
        file.write(QJsonDocument(event).toJson(QJsonDocument::Compact) + '\n');
        file.close();
    }
}

void recordRequest(const httplib::Request& request)
{
    QJsonObject headers;
    for (const auto& [name, value] : request.headers)
        headers.insert(QString::fromStdString(name).toLower(), QString::fromStdString(value));
    record({
        { "event", "request" },
        { "method", QString::fromStdString(request.method) },
        { "path", QString::fromStdString(request.path) },
        { "headers", headers },
        { "body", QString::fromStdString(request.body) },
    });
}

// "registry/namespace/model:tag" for every manifest at manifests/registry/namespace/model/tag.
QJsonArray installedModels()
{
    QJsonArray models;
    const QString root = environment("OLLAMA_MODELS") + "/manifests";
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QStringList parts = QDir(root).relativeFilePath(it.next()).split('/');
        if (parts.size() != 4)
            continue;
        const QString name = parts[0] + '/' + parts[1] + '/' + parts[2] + ':' + parts[3];
        models.append(QJsonObject { { "name", name }, { "model", name }, { "size", 1 } });
    }
    return models;
}

void wait(int milliseconds)
{
    if (milliseconds > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void answerScripted(const QJsonObject& reply, httplib::Response& response)
{
    response.status = reply.value("status").toInt(200);
    const QString type = reply.value("contentType").toString("text/plain");
    const QByteArray body = reply.contains("bodyBase64")
        ? QByteArray::fromBase64(reply.value("bodyBase64").toString().toLatin1())
        : reply.value("body").toString().toUtf8();
    response.set_content(body.toStdString(), type.toStdString());
}

// The first "byPrompt" rule whose text one of the chat's messages holds.
std::optional<QJsonObject> ruleFor(const QJsonObject& script, const QJsonObject& asked)
{
    QString said;
    for (const QJsonValue& message : asked.value("messages").toArray())
        said += message.toObject().value("content").toString() + '\n';
    for (const QJsonValue& rule : script.value("byPrompt").toArray()) {
        const QString text = rule.toObject().value("contains").toString();
        if (!text.isEmpty() && said.contains(text))
            return rule.toObject();
    }
    return std::nullopt;
}

void chat(const httplib::Request& request, httplib::Response& response)
{
    const QJsonObject scripted = script();
    const QJsonArray replies = scripted.value("chat").toArray();
    int index = 0;
    {
        std::lock_guard lock(recordLock);
        index = chatCount++;
    }
    QJsonObject reply;
    if (!replies.isEmpty())
        reply = replies.at(std::min<qsizetype>(index, replies.size() - 1)).toObject();
    if (const std::optional<QJsonObject> rule
        = ruleFor(scripted, QJsonDocument::fromJson(QByteArray::fromStdString(request.body)).object()))
        reply = *rule;
    wait(reply.value("delayMs").toInt());
    if (reply.value("hang").toBool()) {
        for (;;)
            std::this_thread::sleep_for(std::chrono::hours(1));
    }
    if (reply.contains("status")) {
        answerScripted(reply, response);
        return;
    }

    const QJsonObject asked = QJsonDocument::fromJson(QByteArray::fromStdString(request.body)).object();
    QString content = reply.value("content").toString();
    if (!reply.contains("content")) {
        const QJsonArray messages = asked.value("messages").toArray();
        content = messages.isEmpty() ? QString() : messages.last().toObject().value("content").toString();
    }
    const QJsonObject answer {
        { "model", asked.value("model") },
        { "created_at", "2024-05-01T10:00:00.000000Z" },
        { "message", QJsonObject { { "role", "assistant" }, { "content", content } } },
        { "done", true },
        { "done_reason", "stop" },
    };
    response.set_content(QJsonDocument(answer).toJson(QJsonDocument::Compact).toStdString(), "application/json");
}

void tags(httplib::Response& response)
{
    const QJsonObject scripted = script().value("tags").toObject();
    if (!scripted.isEmpty()) {
        answerScripted(scripted, response);
        return;
    }
    const QJsonObject answer { { "models", installedModels() } };
    response.set_content(QJsonDocument(answer).toJson(QJsonDocument::Compact).toStdString(), "application/json");
}

// A test that dies (a sanitizer abort, a crash) leaves this server behind, holding the test
// runner's output pipe open so the run never ends: go when the parent goes.
void leaveWithTheParent()
{
    const pid_t parent = getppid();
    std::thread([parent] {
        while (getppid() == parent)
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        std::_Exit(0);
    }).detach();
}

} // namespace

int main(int argc, char** argv)
{
    leaveWithTheParent();
    record({ { "event", "started" }, { "pid", qint64(getpid()) } });
    const QJsonObject startScript = script();
    if (startScript.value("ignoreTerminate").toBool())
        std::signal(SIGTERM, SIG_IGN);
    wait(startScript.value("startDelayMs").toInt());

    QString address = environment("OLLAMA_HOST");
    if (address.isEmpty())
        address = "127.0.0.1:11434";
    address.remove(QRegularExpression("^https?://"));
    const qsizetype colon = address.lastIndexOf(':');
    const std::string host = (colon < 0 ? address : address.left(colon)).toStdString();
    const int wantedPort = colon < 0 ? 11434 : address.mid(colon + 1).toInt();

    httplib::Server server;
    server.Get("/api/tags", [](const httplib::Request& request, httplib::Response& response) {
        recordRequest(request);
        tags(response);
    });
    server.Post("/api/chat", [](const httplib::Request& request, httplib::Response& response) {
        recordRequest(request);
        chat(request, response);
    });
    server.set_error_handler([](const httplib::Request& request, httplib::Response& response) {
        if (response.status == 404)
            recordRequest(request);
    });

    int port = wantedPort;
    if (wantedPort == 0)
        port = server.bind_to_any_port(host);
    else if (!server.bind_to_port(host, wantedPort))
        port = -1;
    if (port <= 0) {
        std::cerr << "fake engine: cannot listen on " << address.toStdString() << std::endl;
        return 1;
    }

    QJsonArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    QJsonObject variables;
    for (const char* name : { "OLLAMA_HOST", "OLLAMA_MODELS", "OLLAMA_KEEP_ALIVE" }) {
        if (qEnvironmentVariableIsSet(name))
            variables.insert(name, environment(name));
    }
    record({
        { "event", "listening" },
        { "port", port },
        { "arguments", arguments },
        { "environment", variables },
        // Only whether a secret reached the engine, never its value.
        { "hasHubSpotToken", qEnvironmentVariableIsSet("KESTROVE_HUBSPOT_TOKEN") },
    });
    return server.listen_after_bind() ? 0 : 1;
}
