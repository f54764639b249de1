/*
 * Sends JSON requests to the backend and reads its replies strictly. call() and list() add the
 * seat key to the fields and go through post(), which adds the headers and makes the request. What
 * post() refuses comes back as an answer with a failure text and a note of whether the request may
 * have been sent. The reading helpers give nothing, or false, for a value of the wrong type
 * instead of converting it.
 */
#include "accounts/backend.h"

#include "support/backend_address.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkRequest>

namespace kestrove {
namespace {

constexpr int timeoutMs = 20000;

Network::Answer noAnswer(const QString& why, Network::Answer::Lost lost)
{
    Network::Answer answer;
    answer.failure = why;
    answer.lost = lost;
    return answer;
}

} // namespace

Backend::Backend(QUrl home, QString key) : home_(std::move(home)), key_(std::move(key)) { }

Backend Backend::configured()
{
    return Backend(backendHome(), backendKey());
}

bool Backend::available() const
{
    return home_.isValid() && !home_.isEmpty() && !key_.isEmpty();
}

// The arguments are taken by value so that they live in the coroutine while it is suspended.
QCoro::Task<Network::Answer> Backend::post(
    QString path, QJsonObject body, QUrlQuery query, std::optional<QString> bearer, const QObject* abortWith) const
{
    if (!available())
        co_return noAnswer(absentText, Network::Answer::Lost::notSent);
    // A line break would let a value add headers of its own; such a token is never sent.
    if (bearer && (bearer->contains(QLatin1Char('\r')) || bearer->contains(QLatin1Char('\n'))))
        co_return noAnswer(QStringLiteral("The access token is not usable."), Network::Answer::Lost::notSent);

    QNetworkRequest request = Network::request(home_, path, timeoutMs);
    if (!query.isEmpty()) {
        QUrl url = request.url();
        url.setQuery(query);
        request.setUrl(url);
    }
    // Redirects are left alone so that the key and the bearer token are not carried on to another
    // address.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setRawHeader("Content-Type", "application/json");
    request.setRawHeader("apikey", key_.toUtf8());
    if (bearer)
        request.setRawHeader("Authorization", "Bearer " + bearer->toUtf8());

    // A POST may change something at the backend, so a repeated delivery could act twice.
    Network::Answer answer = co_await Network::send(
        request, "POST", QJsonDocument(body).toJson(QJsonDocument::Compact), Network::Delivery::atMostOnce, abortWith);
    // The backend has already seen the request by now, hence maybeSent and not notSent.
    if (answer.arrived() && *answer.status >= 300 && *answer.status < 400)
        co_return noAnswer(QStringLiteral("The backend answered with a redirect, which is not followed."),
            Network::Answer::Lost::maybeSent);
    co_return answer;
}

std::optional<QJsonObject> Backend::object(const Network::Answer& answer)
{
    // Only 200 counts: a missing status, or another success such as 204, gives nothing.
    if (answer.status != 200)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(answer.body);
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}

std::optional<QString> Backend::text(const QJsonObject& reply, const QString& key)
{
    const QJsonValue value = reply.value(key);
    // A number is not turned into text: 5 gives nothing, not "5".
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

bool Backend::isTrue(const QJsonObject& reply, const QString& key)
{
    const QJsonValue value = reply.value(key);
    // The text "true" and the number 1 both count as false.
    return value.isBool() && value.toBool();
}

std::optional<QString> Backend::why(const QJsonObject& reply)
{
    std::optional<QString> found = text(reply, QStringLiteral("why"));
    // An empty reason is treated as none, so a caller can fall back on its own words.
    if (found && found->isEmpty())
        return std::nullopt;
    return found;
}

QCoro::Task<std::optional<QJsonObject>> Backend::call(
    QString name, QString seatKey, QJsonObject fields, const QObject* abortWith) const
{
    // insert() replaces a seat_key already among the fields, so the argument wins.
    fields.insert(QStringLiteral("seat_key"), seatKey);
    co_return object(co_await post(QStringLiteral("rest/v1/rpc/") + name, fields, {}, std::nullopt, abortWith));
}

QCoro::Task<std::optional<QList<QJsonObject>>> Backend::list(QString name, QString seatKey, QJsonObject fields) const
{
    fields.insert(QStringLiteral("seat_key"), seatKey);
    const Network::Answer answer = co_await post(QStringLiteral("rest/v1/rpc/") + name, fields);
    // Unlike call(), this does not look at the status: nothing is returned only when no answer
    // arrived, and a body without an array gives an empty list.
    if (!answer.arrived())
        co_return std::nullopt;
    QList<QJsonObject> rows;
    const QJsonDocument document = QJsonDocument::fromJson(answer.body);
    for (const QJsonValue& row : document.array()) {
        // One row that is not an object makes the whole body unreadable, as a body that is no array.
        if (!row.isObject())
            co_return QList<QJsonObject> {};
        rows.append(row.toObject());
    }
    co_return rows;
}

} // namespace kestrove
