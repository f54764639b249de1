#include "accounts/seat_session.h"

#include "accounts/keychain.h"
#include "accounts/team.h"
#include "support/stored_json.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QJsonDocument>
#include <QPointer>
#include <QRandomGenerator>
#include <QSettings>
#include <QStringDecoder>

#include <array>
#include <cctype>

namespace kestrove {
namespace {

const QString noHandBack = QStringLiteral("Google signed you in but didn't hand the session back.");
const QString noSeatForAccount = QStringLiteral("There is no seat for that account. Ask your manager to add you.");
const QString noSeatForEmail = QStringLiteral("There is no seat for that email. Ask your manager to add you.");

// Percent-decoding that refuses a stray "%" or bytes that are not UTF-8.
std::optional<QString> percentDecoded(QStringView encoded)
{
    const QByteArray raw = encoded.toUtf8();
    QByteArray bytes;
    bytes.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw[i] != '%') {
            bytes += raw[i];
            continue;
        }
        if (i + 2 >= raw.size() || !std::isxdigit(static_cast<unsigned char>(raw[i + 1]))
            || !std::isxdigit(static_cast<unsigned char>(raw[i + 2])))
            return std::nullopt;
        bytes += static_cast<char>(raw.mid(i + 1, 2).toInt(nullptr, 16));
        i += 2;
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = utf8(bytes);
    if (utf8.hasError())
        return std::nullopt;
    return decoded;
}

QString decodedOrSame(QStringView encoded)
{
    return percentDecoded(encoded).value_or(encoded.toString());
}

QString base64Url(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString newVerifier()
{
    std::array<quint32, 8> words {};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    return base64Url(QByteArray(reinterpret_cast<const char*>(words.data()), sizeof(words)));
}

} // namespace

// MARK: Holder

QString SeatSession::Holder::rawText(Tier tier)
{
    switch (tier) {
    case Tier::recorder:
        return QStringLiteral("recorder");
    case Tier::bridgetop:
        return QStringLiteral("bridgetop");
    case Tier::manager:
        return QStringLiteral("manager");
    }
    return QStringLiteral("recorder");
}

std::optional<SeatSession::Tier> SeatSession::Holder::tierFromRaw(const QString& text)
{
    for (const Tier tier : { Tier::recorder, Tier::bridgetop, Tier::manager }) {
        if (text == rawText(tier))
            return tier;
    }
    return std::nullopt;
}

SeatSession::Tier SeatSession::Holder::tier(const std::optional<QString>& text)
{
    if (!text)
        return Tier::recorder;
    return tierFromRaw(text->toLower()).value_or(Tier::recorder);
}

SeatSession::Holder SeatSession::Holder::fromJson(const QJsonObject& object)
{
    using namespace StoredJson;
    Holder holder;
    holder.name = optional<QString>(object, QStringLiteral("name"));
    holder.email = optional<QString>(object, QStringLiteral("email"));
    holder.workspace = required<QString>(object, QStringLiteral("workspace"));
    holder.hubSpotOwnerID = optional<QString>(object, QStringLiteral("hubSpotOwnerID"));
    const QString plan = required<QString>(object, QStringLiteral("plan"));
    const std::optional<Tier> tier = tierFromRaw(plan);
    if (!tier)
        throw FormatError(QStringLiteral("\"plan\" is not a tier"));
    holder.plan = *tier;
    return holder;
}

QJsonObject SeatSession::Holder::toJson() const
{
    using namespace StoredJson;
    QJsonObject object;
    put(object, QStringLiteral("name"), name);
    put(object, QStringLiteral("email"), email);
    put(object, QStringLiteral("workspace"), workspace);
    put(object, QStringLiteral("hubSpotOwnerID"), hubSpotOwnerID);
    put(object, QStringLiteral("plan"), rawText(plan));
    return object;
}

// MARK: Session

SeatSession::SeatSession(Backend backend, std::unique_ptr<QSettings> defaults, Clock now, QObject* parent)
    : QObject(parent), backend_(std::move(backend)), defaults_(std::move(defaults)), now_(std::move(now))
{
}

SeatSession::~SeatSession() = default;

SeatSession& SeatSession::shared()
{
    static QPointer<SeatSession> shared;
    if (!shared) {
        shared = new SeatSession(Backend::configured(),
            std::make_unique<QSettings>(QStringLiteral("Kestrove"), QStringLiteral("Kestrove")),
            &QDateTime::currentDateTimeUtc, QCoreApplication::instance());
        shared->setAfterSignIn([] { return Team::shared().load(); });
    }
    return *shared;
}

void SeatSession::setState(State state)
{
    if (state == state_)
        return;
    state_ = std::move(state);
    Q_EMIT stateChanged(state_);
}

void SeatSession::setNotice(QString notice)
{
    if (notice == notice_)
        return;
    notice_ = std::move(notice);
    Q_EMIT noticeChanged(notice_);
}

SeatSession::Tier SeatSession::plan() const
{
    if (state_.kind() == State::Kind::allowed && state_.holder())
        return state_.holder()->plan;
    return Tier::recorder;
}

std::optional<SeatSession::Holder> SeatSession::cachedHolder() const
{
    const QByteArray stored = defaults_->value(holderSetting).toByteArray();
    if (stored.isEmpty())
        return std::nullopt;
    try {
        return Holder::fromJson(StoredJson::parseObject(stored));
    } catch (const StoredJson::FormatError&) {
        return std::nullopt; // an old or damaged cache: the backend's answer replaces it
    }
}

void SeatSession::cache(const Holder& holder)
{
    defaults_->setValue(holderSetting, StoredJson::serialize(holder.toJson()));
    defaults_->sync();
}

bool SeatSession::signedOutHere() const
{
    return defaults_->value(signedOutSetting).toBool();
}

void SeatSession::setSignedOutHere(bool signedOut)
{
    if (signedOut)
        defaults_->setValue(signedOutSetting, true);
    else
        defaults_->remove(signedOutSetting);
    defaults_->sync();
}

// MARK: Backend requests

QCoro::Task<std::optional<QJsonObject>> SeatSession::auth(QString path, QJsonObject body, QUrlQuery query)
{
    co_return Backend::object(co_await backend_.post(QStringLiteral("auth/v1/") + path, body, query));
}

QCoro::Task<SeatSession::Lookup> SeatSession::lookUp(QString seatKey)
{
    const std::optional<QJsonObject> reply = co_await backend_.call(QStringLiteral("my_seat"), seatKey);
    if (!reply)
        co_return Lookup {};
    const QJsonValue found = reply->value(QStringLiteral("found"));
    if (found.isBool() && !found.toBool())
        co_return Lookup { Lookup::Kind::gone, std::nullopt, Backend::why(*reply) };
    const std::optional<QString> workspace = Backend::text(*reply, QStringLiteral("workspace"));
    // A reply that says neither yes nor no is no verdict on the seat.
    if (!found.isBool() || !workspace)
        co_return Lookup {};
    Holder holder;
    holder.name = Backend::text(*reply, QStringLiteral("name"));
    holder.email = Backend::text(*reply, QStringLiteral("email"));
    holder.workspace = *workspace;
    holder.hubSpotOwnerID = Backend::text(*reply, QStringLiteral("hubspot_owner_id"));
    holder.plan = Holder::tier(Backend::text(*reply, QStringLiteral("plan")));
    co_return Lookup { Lookup::Kind::found, holder, std::nullopt };
}

// MARK: Sign-in

std::optional<QUrl> SeatSession::googleURL()
{
    if (!backend_.available())
        return std::nullopt;
    const Pending pending { newVerifier(), now_() };
    QUrl url = Network::address(backend_.home(), QStringLiteral("auth/v1/authorize"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("provider"), QStringLiteral("google"));
    query.addQueryItem(QStringLiteral("redirect_to"), callbackAddress);
    query.addQueryItem(QStringLiteral("code_challenge"), codeChallenge(pending.verifier));
    query.addQueryItem(QStringLiteral("code_challenge_method"), QStringLiteral("s256"));
    url.setQuery(query);
    if (!url.isValid())
        return std::nullopt;
    pending_ = pending;
    return url;
}

bool SeatSession::googlePending() const
{
    return pending_ && pending_->started.secsTo(now_()) < pendingFor;
}

void SeatSession::cancelGoogle()
{
    const std::optional<State> before = claimingFrom_;
    endAttempt();
    if (before)
        setState(*before);
}

void SeatSession::endAttempt()
{
    ++attempts_;
    pending_.reset();
    claimingFrom_.reset();
}

QString SeatSession::codeChallenge(const QString& verifier)
{
    return base64Url(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256));
}

QMap<QString, QString> SeatSession::callbackParameters(const QUrl& callback)
{
    QMap<QString, QString> parameters;
    const QString fragment = callback.fragment(QUrl::FullyEncoded);
    for (const QStringView piece : QStringView(fragment).split(u'&', Qt::SkipEmptyParts)) {
        const qsizetype equals = piece.indexOf(u'=');
        if (equals <= 0 || equals == piece.size() - 1)
            continue; // no "=", or nothing on one side of it
        parameters.insert(piece.left(equals).toString(), decodedOrSame(piece.mid(equals + 1)));
    }
    const QString query = callback.query(QUrl::FullyEncoded);
    for (const QStringView item : QStringView(query).split(u'&', Qt::SkipEmptyParts)) {
        const qsizetype equals = item.indexOf(u'=');
        if (equals < 0)
            continue; // a name without a value
        parameters.insert(decodedOrSame(item.left(equals)), decodedOrSame(item.mid(equals + 1)));
    }
    return parameters;
}

QCoro::Task<std::optional<QString>> SeatSession::finishGoogle(QUrl callback)
{
    // Only the callback of a sign-in this application started counts; anything else is ignored.
    if (!googlePending()) {
        pending_.reset();
        co_return std::nullopt;
    }
    const QMap<QString, QString> parameters = callbackParameters(callback);
    const auto error = parameters.constFind(QStringLiteral("error_description")) != parameters.constEnd()
        ? parameters.constFind(QStringLiteral("error_description"))
        : parameters.constFind(QStringLiteral("error"));
    const auto code = parameters.constFind(QStringLiteral("code"));
    // This sign-in asked for a code that only its own verifier redeems. A token in the link itself
    // proves nothing (it could be anyone's, opened by anyone), so such a link is refused and the
    // sign-in goes on waiting for its real callback.
    if (error == parameters.constEnd() && code == parameters.constEnd()
        && parameters.contains(QStringLiteral("access_token")))
        co_return std::nullopt;
    const Pending pending = *std::exchange(pending_, std::nullopt);

    if (error != parameters.constEnd()) {
        setState(State::needsKey());
        co_return QString(*error).replace(u'+', u' ');
    }
    if (code == parameters.constEnd()) {
        setState(State::needsKey());
        co_return noHandBack;
    }

    const int attempt = ++attempts_;
    QPointer<SeatSession> self(this);
    QUrlQuery grant;
    grant.addQueryItem(QStringLiteral("grant_type"), QStringLiteral("pkce"));
    QJsonObject exchange;
    exchange.insert(QStringLiteral("auth_code"), *code);
    exchange.insert(QStringLiteral("code_verifier"), pending.verifier);
    const std::optional<QJsonObject> reply = co_await auth(QStringLiteral("token"), exchange, grant);
    if (!self)
        co_return noHandBack;
    if (ended(attempt))
        co_return std::nullopt;
    const std::optional<QString> accessToken = reply ? Backend::text(*reply, QStringLiteral("access_token")) : std::nullopt;
    if (!accessToken) {
        setState(State::needsKey());
        co_return noHandBack;
    }
    co_return co_await claim(*accessToken, Wording::account, attempt);
}

QCoro::Task<std::optional<QString>> SeatSession::sendCode(QString email)
{
    const QString address = email.trimmed().toLower();
    if (!address.contains(u'@') || !address.contains(u'.'))
        co_return QStringLiteral("That doesn't look like an email address.");
    if (!backend_.available())
        co_return Backend::absentText;
    QJsonObject body;
    body.insert(QStringLiteral("email"), address);
    body.insert(QStringLiteral("create_user"), true);
    const std::optional<QJsonObject> reply = co_await auth(QStringLiteral("otp"), body);
    if (!reply)
        co_return QStringLiteral("Couldn't send the code. Check the address, or try again in a minute.");
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> SeatSession::signIn(QString email, QString code)
{
    const QString address = email.trimmed().toLower();
    const QString oneTime = code.trimmed();
    if (!backend_.available())
        co_return Backend::absentText;
    const int attempt = ++attempts_;
    claimingFrom_ = state_;
    setState(State::checking());

    QPointer<SeatSession> self(this);
    QJsonObject body;
    body.insert(QStringLiteral("type"), QStringLiteral("email"));
    body.insert(QStringLiteral("email"), address);
    body.insert(QStringLiteral("token"), oneTime);
    const std::optional<QJsonObject> reply = co_await auth(QStringLiteral("verify"), body);
    if (!self || ended(attempt))
        co_return std::nullopt;
    if (!reply) {
        settle(State::needsKey());
        co_return QStringLiteral("That code didn't work. Check it, or send another.");
    }
    const std::optional<QString> accessToken = Backend::text(*reply, QStringLiteral("access_token"));
    if (!accessToken) {
        settle(State::needsKey());
        co_return QStringLiteral("That code didn't work.");
    }
    co_return co_await claim(*accessToken, Wording::email, attempt);
}

void SeatSession::settle(std::optional<State> state)
{
    const std::optional<State> before = std::exchange(claimingFrom_, std::nullopt);
    if (state)
        setState(std::move(*state));
    else if (before)
        setState(*before);
}

QCoro::Task<std::optional<QString>> SeatSession::claim(QString accessToken, Wording wording, int attempt)
{
    if (!claimingFrom_)
        claimingFrom_ = state_;
    setState(State::checking());
    QPointer<SeatSession> self(this);
    const Network::Answer answer
        = co_await backend_.post(QStringLiteral("rest/v1/rpc/my_key"), QJsonObject {}, {}, accessToken);
    if (!self)
        co_return Backend::unreachableText;
    if (ended(attempt))
        co_return std::nullopt;
    // No answer is no verdict: the rep may well have a seat.
    if (!answer.arrived()) {
        settle(std::nullopt);
        co_return Backend::unreachableText;
    }
    const QJsonObject reply = QJsonDocument::fromJson(answer.body).object();
    const std::optional<QString> seatKey = Backend::text(reply, QStringLiteral("key"));
    if (Backend::isTrue(reply, QStringLiteral("found")) && seatKey && !seatKey->isEmpty())
        co_return co_await complete(*seatKey, wording, attempt);
    settle(State::needsKey());
    co_return Backend::why(reply).value_or(wording == Wording::email ? noSeatForEmail : noSeatForAccount);
}

QCoro::Task<std::optional<QString>> SeatSession::complete(QString seatKey, Wording wording, int attempt)
{
    QPointer<SeatSession> self(this);
    const Lookup lookup = co_await lookUp(seatKey);
    if (!self)
        co_return Backend::unreachableText;
    if (ended(attempt))
        co_return std::nullopt;
    switch (lookup.kind) {
    case Lookup::Kind::unreachable:
        settle(std::nullopt);
        co_return Backend::unreachableText;
    case Lookup::Kind::gone:
        settle(State::needsKey());
        co_return lookup.why.value_or(wording == Wording::email ? noSeatForEmail : noSeatForAccount);
    case Lookup::Kind::found:
        break;
    }
    claimingFrom_.reset();
    QCoro::Task<bool> keyKept = Keychain::store(seatKey, Keychain::seatKey);
    cache(*lookup.holder);
    setNotice({});
    setState(State::allowed(*lookup.holder));
    // Until the keychain holds the new key, it may still hold one signed out before (and a
    // sign-out while it answered keeps its mark).
    if (co_await std::move(keyKept) && self && Keychain::get(Keychain::seatKey) == seatKey)
        setSignedOutHere(false);
    if (self && afterSignIn_)
        co_await afterSignIn_();
    co_return std::nullopt;
}

// MARK: Restoring and leaving

QCoro::Task<> SeatSession::start()
{
    const std::optional<QString> seatKey = Keychain::get(Keychain::seatKey);
    if (signedOutHere()) {
        // The keychain refused to remove the key at the sign-out: the rep stays signed out, and
        // the key goes now, from what this run reads too.
        if (seatKey)
            Keychain::set(QString(), Keychain::seatKey);
        setState(State::needsKey());
        co_return;
    }
    if (!seatKey || seatKey->isEmpty()) {
        setState(State::needsKey());
        co_return;
    }
    if (const std::optional<Holder> cached = cachedHolder())
        setState(State::allowed(*cached));
    else
        setState(State::checking());
    co_await renewHolder(*seatKey);
}

QCoro::Task<> SeatSession::refresh()
{
    const std::optional<QString> seatKey = Keychain::get(Keychain::seatKey);
    if (seatKey && !seatKey->isEmpty())
        co_await renewHolder(*seatKey);
}

QCoro::Task<> SeatSession::renewHolder(QString seatKey)
{
    QPointer<SeatSession> self(this);
    const Lookup lookup = co_await lookUp(seatKey);
    // Signed out, or another seat signed in, while the backend answered: the answer is stale.
    if (!self || Keychain::get(Keychain::seatKey) != seatKey)
        co_return;
    switch (lookup.kind) {
    case Lookup::Kind::unreachable:
        break; // the seat stays as it was; the next start or refresh asks again
    case Lookup::Kind::gone:
        signOut();
        setNotice(lookup.why.value_or(noSeatForAccount));
        break;
    case Lookup::Kind::found:
        cache(*lookup.holder);
        setState(State::allowed(*lookup.holder));
        break;
    }
}

void SeatSession::signOut()
{
    endAttempt();
    // The keychain may refuse to remove the key; the mark makes the sign-out hold all the same.
    setSignedOutHere(true);
    Keychain::set(QString(), Keychain::seatKey);
    defaults_->remove(holderSetting);
    defaults_->sync();
    setNotice({});
    setState(State::needsKey());
}

} // namespace kestrove
