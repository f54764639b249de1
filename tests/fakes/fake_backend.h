#pragma once

// The fake hosted backend: the generic scripted server with the backend's functions. By default
// the token function lends "hs-token-1", "hs-token-2", ... for any seat key, without an expiry.

#include "fake_http_server.h"

#include <optional>

namespace kestrove::fakes {

class FakeBackend : public FakeHttpServer {
public:
    static inline const QString hubspotToken = QStringLiteral("functions/v1/hubspot/token");

    FakeBackend();

    // {"ok": true, "token": token} with "expires" when given.
    static Answer tokenAnswer(const QString& token, const std::optional<QString>& expires = std::nullopt);
};

} // namespace kestrove::fakes
