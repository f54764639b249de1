#include "fake_hubspot.h"

#include <atomic>
#include <memory>

namespace kestrove::fakes {

FakeHubSpot::FakeHubSpot()
{
    const Answer noResults = searchAnswer({});
    for (const QString& pattern : { dealSearch, contactSearch })
        script("POST", pattern, noResults);
    script("POST", dealBatchRead, Answer::json(R"({"status":"COMPLETE","results":[]})"));
    for (const QString& pattern : { deals, owners, pipelines, dealsOfContact, contactsOfDeal })
        script("GET", pattern, Answer::json(R"({"results":[]})"));
    script("GET", deal, error(404, QStringLiteral("Object not found.")));
    script("GET", owner, error(404, QStringLiteral("Owner not found.")));

    auto created = std::make_shared<std::atomic<int>>(0);
    for (const auto& [pattern, prefix] :
        { std::pair { notes, QStringLiteral("note-") }, { files, QStringLiteral("file-") } }) {
        handle("POST", pattern, [created, prefix = prefix](const RecordedRequest&) {
            return Answer::json(QJsonObject { { "id", prefix + QString::number(++*created) } }, 201);
        });
    }
    for (const QString& pattern : { deal, contact }) {
        handle("PATCH", pattern, [](const RecordedRequest& request) {
            QJsonObject answer = record(request.path.section(u'/', -1), request.json().value("properties").toObject());
            return Answer::json(answer);
        });
    }
}

void FakeHubSpot::requireToken(const QByteArray& token)
{
    const QByteArray expected = "Bearer " + token;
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
    Answer answer = error(status,
        status == 429 ? QStringLiteral("You have reached your secondly limit.")
                      : QStringLiteral("Service unavailable"));
    return retryAfter ? answer.withHeader("Retry-After", *retryAfter) : answer;
}

void FakeHubSpot::putDeal(const QString& id, const QJsonObject& properties)
{
    script("GET", QStringLiteral("crm/v3/objects/deals/") + QString::fromLatin1(QUrl::toPercentEncoding(id)),
        Answer::json(record(id, properties)));
}

} // namespace kestrove::fakes
