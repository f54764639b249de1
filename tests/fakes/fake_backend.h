#pragma once

// The fake hosted backend: the generic scripted server with the backend's functions. By default
// the token function lends "hs-token-1", "hs-token-2", ... for any seat key, without an expiry;
// every other route answers only what a test scripts.

#include "fake_http_server.h"

#include <optional>

namespace kestrove::fakes {

class FakeBackend : public FakeHttpServer {
public:
    static inline const QString hubspotToken = QStringLiteral("functions/v1/hubspot/token");
    static inline const QString authToken = QStringLiteral("auth/v1/token");
    static inline const QString authOtp = QStringLiteral("auth/v1/otp");
    static inline const QString authVerify = QStringLiteral("auth/v1/verify");
    static inline const QString myKey = QStringLiteral("rest/v1/rpc/my_key");
    static inline const QString mySeat = QStringLiteral("rest/v1/rpc/my_seat");
    // The public client key tests give their backend client.
    static inline const QString clientKey = QStringLiteral("test-client-key");

    FakeBackend();

    // The route of a workspace procedure.
    static QString procedure(const QString& name) { return QStringLiteral("rest/v1/rpc/") + name; }

    // {"ok": true, "token": token} with "expires" when given.
    static Answer tokenAnswer(const QString& token, const std::optional<QString>& expires = std::nullopt);
    // my_key finding a seat: {"found": true, "key": key}.
    static Answer seatKeyAnswer(const QString& key);
    // my_seat finding the seat: {"found": true, "workspace", "plan"} and "name" when given.
    static Answer seatAnswer(
        const QString& workspace, const QString& plan, const std::optional<QString>& name = std::nullopt);
};

} // namespace kestrove::fakes
