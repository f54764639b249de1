#pragma once

#include "support/network.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <QCoro/QCoroTask>

#include <optional>

namespace kestrove {

// The hosted backend: sign-in under "auth/v1/", remote procedures under "rest/v1/rpc/" and
// server functions under "functions/v1/". Every request is a POST of a JSON object with the
// headers "Content-Type: application/json" and "apikey" (the public client key), timing out
// after 20 s of silence. Requests carry credentials, so a redirect is never followed: a 3xx
// counts as no answer. A value type: copies talk to the same backend.
//
// What this system needs from the backend beyond its standard sign-in endpoints, and the backend
// provides (the backend's side of the contract):
// - "rest/v1/rpc/my_key", header "Authorization: Bearer <access token>", body {}:
//     {"found": true, "key": <seat key>} or {"found": false, "why": <text for the rep>}.
// - "rest/v1/rpc/my_seat", body {"seat_key": <seat key>}: the seat's holder,
//     {"found": true, "name", "email", "workspace", "hubspot_owner_id", "plan"} (texts; "name",
//     "email" and "hubspot_owner_id" may be missing or null), or {"found": false, "why": <text>}
//     when the seat is gone (stopped, removed, or never was).
// - The workspace procedures "team", "seat_add", "seat_stop", "seat_plan", "grant_manage",
//   "greet", "greeted" and "connection", each with "seat_key" in its body.
// - "functions/v1/hubspot/start?key=<seat key>" opened in the browser, and
//   "functions/v1/hubspot/token" for the CRM token.
// Dates in replies are RFC 3339 texts, with or without fractional seconds.
class Backend {
public:
    static inline const QString unreachableText = QStringLiteral("Couldn't reach us. Try again when you're online.");
    static inline const QString absentText = QStringLiteral("This build has no backend to sign in with.");

    Backend(QUrl home, QString key);
    // The backend this build was made for (both settings may be empty: then there is none).
    static Backend configured();

    // Whether there is a backend to talk to: without an address or a client key nothing is sent.
    bool available() const;
    const QUrl& home() const { return home_; }

    // One POST to home + `path` (taken as encoded) with `query`; "Authorization: Bearer" when
    // `bearer` is given. Never throws: no backend, a transport failure or a redirect is an answer
    // without a status. With `abortWith`, the request is abandoned once that object is destroyed.
    QCoro::Task<Network::Answer> post(QString path, QJsonObject body, QUrlQuery query = {},
        std::optional<QString> bearer = std::nullopt, const QObject* abortWith = nullptr) const;

    // The reply object of an answer with status 200 whose body is a JSON object, else none.
    static std::optional<QJsonObject> object(const Network::Answer& answer);

    // A workspace procedure, "rest/v1/rpc/" + `name`, with "seat_key" added to `fields`.
    // `call` wants status 200 and an object; anything else is none.
    QCoro::Task<std::optional<QJsonObject>> call(
        QString name, QString seatKey, QJsonObject fields = {}, const QObject* abortWith = nullptr) const;
    // `list` reads the body as an array of objects whatever the status: a body that is not one
    // gives an empty list; only no answer at all gives none.
    QCoro::Task<std::optional<QList<QJsonObject>>> list(QString name, QString seatKey, QJsonObject fields = {}) const;

    // Reading reply fields: a field of another type counts as missing.
    static std::optional<QString> text(const QJsonObject& reply, const QString& key);
    static bool isTrue(const QJsonObject& reply, const QString& key); // a Bool that is true
    static std::optional<QString> why(const QJsonObject& reply); // the text for the rep, when not empty

private:
    QUrl home_;
    QString key_;
};

} // namespace kestrove
