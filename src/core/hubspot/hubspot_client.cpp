/*
 * Carries requests to the CRM and turns its answers into JSON objects or HubSpotError. Reads and
 * JSON writes each build a Request, with path and query already encoded, and hand it to the one
 * static send together with a copy of the client. There a loop sends, waits and sends again until
 * an answer is final. Whether a request creates something decides how freely it may be repeated,
 * since a repeated create could store a second record.
 */
#include "hubspot/hubspot_client.h"

#include "hubspot/crm.h"
#include "support/service_addresses.h"

#include "support/network.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QStringDecoder>

#include <QCoro/QCoroTimer>

#include <algorithm>
#include <cmath>

namespace kestrove {
namespace {

using namespace std::chrono_literals;

// Attempts count from 1, so a lost request goes out three times at most, with waits of 400 and 800
// ms between.
constexpr int lastTransportAttempt = 3;
// The fifth busy answer is not waited on but thrown as an api error.
constexpr int lastBusyAttempt = 5;
constexpr auto longestRetryAfter = 300s;

QCoro::Task<> sleepFor(std::chrono::milliseconds wait)
{
    co_await QCoro::sleepFor(wait);
}

// JSON has no NaN or infinity, and Qt would write null in their place, so a bad number could pass
// for an emptied value. Arrays and objects are searched to any depth; empty ones pass.
bool finite(const QJsonValue& value)
{
    if (value.isDouble())
        return std::isfinite(value.toDouble());
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        return std::all_of(array.begin(), array.end(), [](const QJsonValue& item) { return finite(item); });
    }
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        return std::all_of(object.begin(), object.end(), [](const QJsonValue& item) { return finite(item); });
    }
    return true;
}

// A POST that stores something new. Searches and batch reads only read, so they may go twice.
bool creates(const QByteArray& method, const QUrl& url)
{
    // The path leaves out the query, so a query string cannot hide the ending.
    const QString path = url.path();
    return method == "POST" && !path.endsWith(QLatin1String("/search")) && !path.endsWith(QLatin1String("/batch/read"));
}

// "Retry-After" as a plain number of seconds (a fraction allowed); anything else does not count.
std::optional<std::chrono::milliseconds> retryAfter(const std::optional<QByteArray>& header)
{
    // Takes "5", "1.5", "5." and ".5"; a sign, a space or an HTTP date fails.
    static const QRegularExpression plainSeconds(QStringLiteral(R"(^(\d+(\.\d*)?|\.\d+)$)"));
    if (!header)
        return std::nullopt;
    const QString text = QString::fromLatin1(*header);
    if (!plainSeconds.match(text).hasMatch())
        return std::nullopt;
    // "1.5" gives 1500 ms. The cap keeps a huge number within the integer's range, yet far above
    // longestRetryAfter, so it still counts as too long.
    return std::chrono::milliseconds(std::llround(std::min(text.toDouble(), 1e9) * 1000));
}

// Prefers the text "message" of a JSON object, then the whole body as text; a body that is not
// valid UTF-8 gives an empty string.
QString errorMessage(const QByteArray& body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (document.isObject()) {
        const QJsonValue message = document.object().value(QLatin1String("message"));
        if (message.isString())
            return message.toString();
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(body);
    return utf8.hasError() ? QString() : text;
}

} // namespace

QUrl HubSpotClient::apiBase()
{
    return ServiceAddresses::current().hubspotApi;
}

HubSpotClient::HubSpotClient(QString token, QUrl base)
    : token(std::move(token)), base(std::move(base)), sleeper(sleepFor)
{
}

HubSpotClient HubSpotClient::fromEnvironment()
{
    const QString token = qEnvironmentVariable("KESTROVE_HUBSPOT_TOKEN");
    if (token.isEmpty())
        throw HubSpotError::missingToken();
    return HubSpotClient(token, apiBase());
}

QUrl HubSpotClient::address(const QString& path, const Query& query) const
{
    QUrl url = Network::address(base, path);
    if (!query.isEmpty()) {
        QStringList items;
        // Commas stay readable while separators are encoded: the value "a,b&c" goes out as
        // "a,b%26c".
        for (const auto& [name, value] : query)
            items << QString::fromLatin1(QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value, ","));
        url.setQuery(items.join(u'&'), QUrl::StrictMode);
    }
    return url;
}

QString HubSpotClient::segment(const QString& id, const QString& what)
{
    // The network layer folds "." and ".." segments into the path even when encoded.
    if (id.isEmpty() || id == QLatin1String(".") || id == QLatin1String(".."))
        throw HubSpotError::notFound(what + u' ' + id);
    // A slash becomes %2F, so "a/b" stays one segment.
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

QCoro::Task<QJsonObject> HubSpotClient::get(const QString& path, const Query& query) const
{
    return send(*this, Request { QByteArrayLiteral("GET"), address(path, query), {}, {} });
}

QCoro::Task<QJsonObject> HubSpotClient::sendJson(
    const QByteArray& method, const QString& path, const QJsonObject& body) const
{
    // This is no coroutine itself: a body that jsonRequest refuses throws from the call, before
    // there is a task to await.
    return send(*this, jsonRequest(method, path, body));
}

HubSpotClient::Request HubSpotClient::jsonRequest(
    const QByteArray& method, const QString& path, const QJsonObject& body) const
{
    if (!finite(body))
        throw HubSpotError::transport(QStringLiteral("the request was not sent: it holds a number that is not finite"));
    const QByteArray json = QJsonDocument(body).toJson(QJsonDocument::Compact);
    return Request { method, address(path), json, QByteArrayLiteral("application/json"), {} };
}

QCoro::Task<QJsonObject> HubSpotClient::send(HubSpotClient client, Request request)
{
    // A line break would end the Authorization header early and let the rest pass as headers of its own.
    if (client.token.contains(u'\r') || client.token.contains(u'\n'))
        throw HubSpotError::transport(QStringLiteral("the request was not sent: the token holds a line break"));
    QNetworkRequest http(request.url);
    http.setRawHeader("Authorization", "Bearer " + client.token.toUtf8());
    if (!request.contentType.isEmpty())
        http.setRawHeader("Content-Type", request.contentType);
    http.setTransferTimeout(static_cast<int>(client.timeout.count()));
    const bool creating = creates(request.method, request.url);
    const auto delivery = creating ? Network::Delivery::atMostOnce : Network::Delivery::mayRepeat;

    // One counter serves lost requests and busy answers alike: after two busy answers, a request
    // lost on the third attempt is not sent again.
    for (int attempt = 1;; ++attempt) {
        const Network::Answer answer = co_await Network::send(http, request.method, request.body, delivery);

        if (!answer.arrived()) {
            // Ends at once, even for a read that could be repeated.
            if (answer.lost == Network::Answer::Lost::noResponse)
                throw HubSpotError::transport(QStringLiteral("no response"));
            // A request that may have reached the server is never sent twice when it creates something.
            const bool mayRetry = answer.lost == Network::Answer::Lost::notSent || !creating;
            if (!mayRetry || attempt >= lastTransportAttempt)
                throw HubSpotError::transport(answer.failure);
            co_await client.sleeper(std::chrono::milliseconds(attempt * 400));
            continue;
        }

        const int status = *answer.status;
        if ((status == 429 || status == 503) && attempt < lastBusyAttempt) {
            std::optional<std::chrono::milliseconds> wait = retryAfter(answer.header("Retry-After"));
            // One answer may not hold the caller up for long: a longer wait is the answer's final word.
            if (wait && *wait > longestRetryAfter)
                throw HubSpotError::api(status, errorMessage(answer.body));
            // Without a usable header the waits double: 1, 2, 4 and 8 s after attempts 1 to 4.
            if (!wait)
                wait = std::min<std::chrono::milliseconds>(500ms * (1 << attempt), 8s);
            co_await client.sleeper(*wait);
            // A 429 is refused before anything is done; behind a 503 the create may have been
            // carried out, and what it left is looked for before it goes again.
            if (status == 503 && request.stored) {
                std::optional<QString> found;
                // If the look-up fails, nobody knows whether the create was carried out, so the
                // 503 is thrown rather than risk a second record.
                try {
                    found = co_await request.stored();
                } catch (...) {
                    throw HubSpotError::api(status, errorMessage(answer.body));
                }
                // The caller gets an object holding only "id", not the full record; when nothing
                // was found, the request goes again.
                if (found)
                    co_return QJsonObject { { QStringLiteral("id"), *found } };
            }
            continue;
        }

        if (status >= 200 && status <= 299) {
            const QJsonDocument document = QJsonDocument::fromJson(answer.body);
            // A success with an empty body, or one that is not a JSON object, gives an empty
            // object rather than an error.
            co_return document.isObject() ? document.object() : QJsonObject();
        }
        if (status == 401)
            CRM::refused(client.token); // a borrowed token the CRM no longer takes is not lent again
        throw HubSpotError::api(status, errorMessage(answer.body));
    }
}

// Reads a single deal and drops it, since only the acceptance matters. False is never returned: a
// refusal leaves as the exception from get.
QCoro::Task<bool> HubSpotClient::check() const
{
    const Query oneDeal { { QStringLiteral("limit"), QStringLiteral("1") } };
    co_await get(QStringLiteral("crm/v3/objects/deals"), oneDeal);
    co_return true;
}

} // namespace kestrove
