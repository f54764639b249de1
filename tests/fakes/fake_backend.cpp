/*
 * Answers the backend's token route with numbered tokens and builds the JSON bodies its functions
 * reply with. Optional fields are left out of a body entirely, not sent as null.
 */
#include "fake_backend.h"

#include <atomic>
#include <memory>

namespace kestrove::fakes {

FakeBackend::FakeBackend()
{
    // Shared by the handler's copies and atomic, since connection threads run handlers without the
    // server's lock.
    auto lent = std::make_shared<std::atomic<int>>(0);
    handle("POST", hubspotToken,
        [lent](const RecordedRequest&) { return tokenAnswer(QStringLiteral("hs-token-%1").arg(++*lent)); });
}

Answer FakeBackend::tokenAnswer(const QString& token, const std::optional<QString>& expires)
{
    QJsonObject body { { "ok", true }, { "token", token } };
    if (expires)
        body.insert("expires", *expires);
    return Answer::json(body);
}

Answer FakeBackend::seatKeyAnswer(const QString& key)
{
    return Answer::json(QJsonObject { { "found", true }, { "key", key } });
}

Answer FakeBackend::seatAnswer(const QString& workspace, const QString& plan, const std::optional<QString>& name)
{
    QJsonObject body { { "found", true }, { "workspace", workspace }, { "plan", plan } };
    if (name)
        body.insert("name", *name);
    return Answer::json(body);
}

} // namespace kestrove::fakes
