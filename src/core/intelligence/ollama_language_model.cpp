/*
 * Puts one question at a time to an Ollama server over HTTP and checks beforehand whether the
 * wanted model is there. A chat builds its JSON body, waits for the reply, sorts failures into
 * stopped, unreachable and bad status, then digs the answer text out of the reply. Stopping works
 * through one heap object that all copies of a client share: while it lives chats may be sent, and
 * deleting it ends them. The availability check does not look at that object, so it still runs
 * after a stop.
 */
#include "intelligence/ollama_language_model.h"

#include "support/network.h"
#include "support/stored_json.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringDecoder>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kestrove {
namespace {

constexpr int kAvailabilityTimeoutMs = 5000;

// Rounds up, so a tiny positive wait never becomes 0: 0.0004 s is 0.4 ms and gives 1, while 1.5 s
// gives 1500.
int milliseconds(double seconds)
{
    // Written as a negated test so that NaN, which fails every comparison, gives 0 along with zero
    // and negative values.
    if (!(seconds > 0))
        return 0;
    // The clamp comes before the cast, because converting a double too large for int is undefined;
    // infinity ends up as the largest int.
    return static_cast<int>(std::min(std::ceil(seconds * 1000.0), double(std::numeric_limits<int>::max())));
}

QString notReady()
{
    return QStringLiteral("The note writer isn't ready yet.");
}

} // namespace

// The outer pointer is shared by copies and the inner one owns the object, so emptying the inner
// one is seen by every copy. The QObject belongs to the thread that constructs the client, which
// complete() later compares with its own.
OllamaLanguageModel::OllamaLanguageModel(QUrl host, QString model, int contextWindow, double timeout)
    : host(std::move(host))
    , model(std::move(model))
    , contextWindow(contextWindow)
    , timeout(timeout)
    , chats_(std::make_shared<std::unique_ptr<QObject>>(std::make_unique<QObject>()))
{
}

void OllamaLanguageModel::stop() const
{
    // Nothing refills the pointer, so a stop is final for this client and its copies: later
    // complete() calls throw Stopped. A second stop does nothing.
    chats_->reset();
}

QByteArray OllamaLanguageModel::chatBody(const QString& system, const QString& user, bool expectsJSON) const
{
    // With "stream" off the engine sends one JSON object, which is what complete() parses; a
    // streamed reply would be a series of objects.
    QJsonObject body {
        { QStringLiteral("model"), model },
        { QStringLiteral("stream"), false },
        { QStringLiteral("think"), false },
        { QStringLiteral("messages"),
            QJsonArray {
                QJsonObject {
                    { QStringLiteral("role"), QStringLiteral("system") }, { QStringLiteral("content"), system } },
                QJsonObject { { QStringLiteral("role"), QStringLiteral("user") }, { QStringLiteral("content"), user } },
            } },
        { QStringLiteral("options"),
            QJsonObject { { QStringLiteral("temperature"), 0 }, { QStringLiteral("num_ctx"), contextWindow } } },
    };
    if (expectsJSON)
        body.insert(QStringLiteral("format"), QStringLiteral("json"));
    return StoredJson::serialize(body);
}

// The texts come by value because a coroutine outlives the caller's temporaries. Members are read
// only before the co_await; after it the code uses locals alone, so keep new member reads above
// it.
QCoro::Task<QString> OllamaLanguageModel::complete(QString system, QString user, bool expectsJSON) const
{
    // Held for the wait: the model may be stopped meanwhile, and the caller may drop it.
    const std::shared_ptr<std::unique_ptr<QObject>> chats = chats_;
    if (!*chats)
        throw Stopped();
    QNetworkRequest request = Network::request(host, QStringLiteral("api/chat"), milliseconds(timeout));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    // A chat asked from another thread cannot be abandoned there; it is only not waited for.
    QObject* abandonWith = chats->get()->thread() == QThread::currentThread() ? chats->get() : nullptr;
    const Network::Answer answer = co_await Network::send(
        request, "POST", chatBody(system, user, expectsJSON), Network::Delivery::mayRepeat, abandonWith);
    // Tested before the answer is looked at, so a chat cut off by stop() is reported as Stopped
    // and not as an unreachable engine.
    if (!*chats)
        throw Stopped();

    if (!answer.arrived()) {
        // A refused connection is an engine not listening yet; a time-out or a lost connection
        // means it took the question and gave no answer, which waiting would not mend.
        const auto silence = answer.lost == Network::Answer::Lost::notSent ? LanguageModelError::Silence::refused
                                                                           : LanguageModelError::Silence::unanswered;
        throw LanguageModelError::unreachable(answer.failure + QStringLiteral(" — the note writer isn't running."), silence);
    }
    if (*answer.status != 200) {
        // Stateless makes a character cut off at the end of the body count as an error instead of
        // being held back for a next call.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        // Decoding happens in this conversion to QString, so hasError() means something only after
        // it.
        QString text = utf8(answer.body);
        if (utf8.hasError())
            text = QStringLiteral("no body");
        throw LanguageModelError::badResponse(text);
    }
    // A reply of the wrong shape is not a model error: the reader's own error goes up as it is.
    const QJsonObject reply = StoredJson::parseObject(answer.body);
    const QJsonObject message = StoredJson::required<QJsonObject>(reply, QStringLiteral("message"));
    // For a JSON question this is still plain text; parsing it is left to the caller.
    co_return StoredJson::required<QString>(message, QStringLiteral("content"));
}

std::optional<QStringList> OllamaLanguageModel::listedModels(const QJsonDocument& tags)
{
    if (!tags.isObject())
        return std::nullopt;
    const QJsonValue models = tags.object().value(QStringLiteral("models"));
    if (!models.isArray())
        return std::nullopt;
    QStringList names;
    for (const QJsonValue& item : models.toArray()) {
        if (!item.isObject())
            return std::nullopt;
        const QJsonValue name = item.toObject().value(QStringLiteral("name"));
        if (name.isString())
            names.append(name.toString());
    }
    return names;
}

QCoro::Task<std::optional<QString>> OllamaLanguageModel::availability() const
{
    // Copied before the wait, since the client may be gone when the answer comes.
    const QString model = this->model;
    const Network::Answer answer
        = co_await Network::send(Network::request(host, QStringLiteral("api/tags"), kAvailabilityTimeoutMs), "GET");
    if (!answer.arrived())
        co_return notReady();
    QJsonParseError error {};
    const QJsonDocument tags = QJsonDocument::fromJson(answer.body, &error);
    const std::optional<QStringList> names
        = error.error == QJsonParseError::NoError ? listedModels(tags) : std::nullopt;
    // An unreadable list and an empty one differ: the first ends here, the second goes on to the
    // "isn't installed" text.
    if (!names)
        co_return notReady();

    // The tag is dropped for the comparison: "alpha:7b" gives the base "alpha", so a listed
    // "alpha:latest" is enough.
    const QStringList pieces = model.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    const QString base = pieces.isEmpty() ? model : pieces.first();
    const bool present = std::any_of(
        names->begin(), names->end(), [&](const QString& name) { return name == model || name.startsWith(base); });
    if (present)
        co_return std::nullopt;
    co_return QStringLiteral("Ollama is running but ") + model + QStringLiteral(" isn't installed. Run: ollama pull ")
        + model;
}

} // namespace kestrove
