#include "stage_backend.h"

#include "accounts/seat_session.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>
#include <QMutex>
#include <QUrlQuery>
#include <QUuid>

namespace kestrove::stage {

using fakes::Answer;
using fakes::RecordedRequest;

struct StageBackend::State {
    mutable QMutex lock;
    QList<Seat> seats;
    struct Grant {
        QString challenge;
        QString email;
    };
    QMap<QString, Grant> grants; // one-time code → what was approved
    QMap<QString, QString> accessTokens; // Google access token → e-mail
    QJsonArray greetings;
    QString browserAccount;
    int verified = 0;
    int refused = 0;

    const Seat* bySeatKey(const QString& key) const
    {
        for (const Seat& seat : seats) {
            if (seat.key == key && seat.active && !key.isEmpty())
                return &seat;
        }
        return nullptr;
    }
    Seat* byId(const QString& id)
    {
        for (Seat& seat : seats) {
            if (seat.id == id)
                return &seat;
        }
        return nullptr;
    }
    QString grant(const QString& challenge, const QString& email)
    {
        const QString code = QUuid::createUuid().toString(QUuid::WithoutBraces);
        grants.insert(code, { challenge, email });
        return code;
    }
};

namespace {

QJsonObject personOf(const StageBackend::Seat& seat)
{
    QJsonObject person { { "id", seat.id }, { "name", seat.name }, { "email", seat.email }, { "key", seat.key },
        { "active", seat.active }, { "plan", seat.plan }, { "manages", seat.manages }, { "bills", seat.bills } };
    if (seat.lastSeen)
        person.insert("last_seen_at", seat.lastSeen->toUTC().toString(Qt::ISODate));
    return person;
}

QString seatKeyOf(const RecordedRequest& request)
{
    return request.json().value("seat_key").toString();
}

Answer ok()
{
    return Answer::json(R"({"ok": true})");
}

} // namespace

StageBackend::StageBackend() : state_(std::make_shared<State>())
{
    const std::shared_ptr<State> state = state_;

    handle("POST", authToken, [state](const RecordedRequest& request) {
        QMutexLocker locker(&state->lock);
        const QString code = request.json().value("auth_code").toString();
        const QString verifier = request.json().value("code_verifier").toString();
        const auto grant = state->grants.constFind(code);
        if (request.queryValue("grant_type") != u"pkce" || grant == state->grants.constEnd()
            || SeatSession::codeChallenge(verifier) != grant->challenge) {
            ++state->refused;
            return Answer::json(R"({"error": "invalid_grant"})", 400);
        }
        ++state->verified;
        const QString token = QStringLiteral("google-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        state->accessTokens.insert(token, grant->email);
        state->grants.remove(code);
        return Answer::json(QJsonObject { { "access_token", token }, { "token_type", "bearer" } });
    });
    // The browser's page: Google and the backend agree at once and send the browser back.
    handle("GET", QStringLiteral("auth/v1/authorize"), [state](const RecordedRequest& request) {
        QMutexLocker locker(&state->lock);
        const QString code = state->grant(request.queryValue("code_challenge"), state->browserAccount);
        return Answer::empty(302).withHeader("Location", "kestrove://auth?code=" + code.toUtf8());
    });
    handle("POST", myKey, [state](const RecordedRequest& request) {
        QMutexLocker locker(&state->lock);
        const QByteArray bearer = request.header("Authorization");
        const QString token = QString::fromUtf8(bearer.mid(bearer.indexOf(' ') + 1));
        const QString email = state->accessTokens.value(token);
        for (const Seat& seat : state->seats) {
            if (!email.isEmpty() && seat.email.compare(email, Qt::CaseInsensitive) == 0 && seat.active)
                return Answer::json(QJsonObject { { "found", true }, { "key", seat.key } });
        }
        return Answer::json(R"({"found": false})");
    });
    handle("POST", mySeat, [state](const RecordedRequest& request) {
        QMutexLocker locker(&state->lock);
        const Seat* seat = state->bySeatKey(seatKeyOf(request));
        if (!seat)
            return Answer::json(R"({"found": false, "why": "This seat has been switched off."})");
        QJsonObject holder { { "found", true }, { "name", seat->name }, { "email", seat->email },
            { "workspace", workspace }, { "plan", seat->plan } };
        if (seat->ownerID)
            holder.insert("hubspot_owner_id", *seat->ownerID);
        return Answer::json(holder);
    });
    handle("POST", procedure("team"), [state](const RecordedRequest& request) {
        QMutexLocker locker(&state->lock);
        const Seat* seat = state->bySeatKey(seatKeyOf(request));
        if (!seat || !(seat->manages || seat->bills))
            return Answer::json(R"({"allowed": false})");
        QJsonArray people;
        for (const Seat& each : state->seats)
            people.append(personOf(each));
        QJsonObject reply { { "allowed", true }, { "owner", seat->bills }, { "people", people } };
        if (seat->bills)
            reply.insert("tiers", QJsonArray { QJsonObject { { "name", "Recorder" } },
                QJsonObject { { "name", "Bridgetop" } }, QJsonObject { { "name", "Manager" } } });
        return Answer::json(reply);
    });
    handle("POST", procedure("seat_add"), [state](const RecordedRequest& request) {
        QMutexLocker locker(&state->lock);
        const QJsonObject body = request.json();
        Seat seat;
        seat.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        seat.name = body.value("who").toString();
        seat.email = body.value("mail").toString();
        seat.key = QStringLiteral("stage-seat-") + seat.id;
        seat.plan = QStringLiteral("recorder");
        state->seats.append(seat);
        return Answer::json(QJsonObject { { "ok", true }, { "key", seat.key }, { "name", seat.name } });
    });
    handle("POST", procedure("seat_stop"), [state](const RecordedRequest& request) {
        QMutexLocker locker(&state->lock);
        if (Seat* seat = state->byId(request.json().value("who").toString()))
            seat->active = request.json().value("on_off").toBool();
        return ok();
    });
    handle("POST", procedure("seat_plan"), [state](const RecordedRequest& request) {
        QMutexLocker locker(&state->lock);
        if (Seat* seat = state->byId(request.json().value("who").toString()))
            seat->plan = request.json().value("tier").toString();
        return ok();
    });
    handle("POST", procedure("grant_manage"), [state](const RecordedRequest& request) {
        QMutexLocker locker(&state->lock);
        if (Seat* seat = state->byId(request.json().value("who").toString()))
            seat->manages = request.json().value("allow").toBool();
        return ok();
    });
    handle("POST", procedure("greet"), [state](const RecordedRequest& request) {
        QMutexLocker locker(&state->lock);
        state->greetings.append(QJsonObject { { "deal", request.json().value("deal") },
            { "rep", request.json().value("who") },
            { "at", QDateTime::currentDateTimeUtc().toString(Qt::ISODate) } });
        return ok();
    });
    handle("POST", procedure("greeted"), [state](const RecordedRequest&) {
        QMutexLocker locker(&state->lock);
        return Answer::text(200, QJsonDocument(state->greetings).toJson(), "application/json");
    });
    handle("POST", procedure("connection"), [state](const RecordedRequest& request) {
        QMutexLocker locker(&state->lock);
        if (!state->bySeatKey(seatKeyOf(request)))
            return Answer::json(R"({"connected": false})");
        return Answer::json(QJsonObject { { "connected", true }, { "hub", "Northside Motors (demo portal)" },
            { "since", QDateTime::currentDateTimeUtc().addDays(-90).toString(Qt::ISODate) } });
    });
    handle("POST", hubspotToken, [state](const RecordedRequest& request) {
        QMutexLocker locker(&state->lock);
        if (!state->bySeatKey(seatKeyOf(request)))
            return Answer::json(R"({"ok": false, "why": "No seat."})");
        return tokenAnswer(crmToken);
    });
}

StageBackend::~StageBackend() = default;

void StageBackend::addSeat(const Seat& seat)
{
    QMutexLocker locker(&state_->lock);
    state_->seats.append(seat);
}

void StageBackend::greet(const QString& deal, const QString& rep, const QDateTime& at)
{
    QMutexLocker locker(&state_->lock);
    state_->greetings.append(
        QJsonObject { { "deal", deal }, { "rep", rep }, { "at", at.toUTC().toString(Qt::ISODate) } });
}

void StageBackend::removeSeat(const QString& email)
{
    QMutexLocker locker(&state_->lock);
    state_->seats.removeIf([&](const Seat& seat) { return seat.email == email; });
}

void StageBackend::setRights(const QString& email, bool manages, bool bills)
{
    QMutexLocker locker(&state_->lock);
    for (Seat& seat : state_->seats) {
        if (seat.email == email) {
            seat.manages = manages;
            seat.bills = bills;
        }
    }
}

std::optional<StageBackend::Seat> StageBackend::seat(const QString& email) const
{
    QMutexLocker locker(&state_->lock);
    for (const Seat& seat : state_->seats) {
        if (seat.email.compare(email, Qt::CaseInsensitive) == 0)
            return seat;
    }
    return std::nullopt;
}

void StageBackend::setBrowserAccount(const QString& email)
{
    QMutexLocker locker(&state_->lock);
    state_->browserAccount = email;
}

QUrl StageBackend::approve(const QUrl& googleURL, const QString& email)
{
    QMutexLocker locker(&state_->lock);
    const QString challenge = QUrlQuery(googleURL).queryItemValue(QStringLiteral("code_challenge"));
    QUrl callback(SeatSession::callbackAddress);
    callback.setQuery(QStringLiteral("code=") + state_->grant(challenge, email));
    return callback;
}

int StageBackend::verifiedExchanges() const
{
    QMutexLocker locker(&state_->lock);
    return state_->verified;
}

int StageBackend::refusedExchanges() const
{
    QMutexLocker locker(&state_->lock);
    return state_->refused;
}

} // namespace kestrove::stage
