/*
 * Keeps a workspace's roster, rights, tiers and CRM connection in step with the backend. Each
 * backend operation takes the seat key first, gives up without one, makes its named call and turns
 * the reply into members, a result or a text to show. Only load fills the roster, rights and
 * tiers, so add, put and change run it after their own call instead of editing the roster. The
 * changing operations test flags that load sets, so they refuse until a load has succeeded.
 * Coroutines that use the object after an await watch it with a QPointer, since it may be
 * destroyed meanwhile.
 */
#include "accounts/team.h"

#include "accounts/keychain.h"
#include "accounts/seat_session.h"
#include "support/network.h"
#include "support/rfc3339.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QUuid>

namespace kestrove {
namespace {

const QString didNotWork = QStringLiteral("That didn't work.");
const QString cannotAdd = QStringLiteral("You cannot add people.");
const QString cannotChangeSeats = QStringLiteral("You cannot change seats.");
const QString cannotChangePlans = QStringLiteral("You cannot change plans.");
const QString ownerOnly = QStringLiteral("Only the account owner can do that.");

QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// The seat key for a workspace call; none when there is no signed-in seat.
std::optional<QString> seatKey()
{
    std::optional<QString> key = Keychain::get(Keychain::seatKey);
    // An empty item counts as no seat, so callers need only test for none.
    if (key && key->isEmpty())
        return std::nullopt;
    return key;
}

// The text for a change the backend refused: its reason, else a plain failure (never nothing,
// which would read as success).
QString refusal(const QJsonObject& reply)
{
    return Backend::why(reply).value_or(didNotWork);
}

} // namespace

// MARK: Person

Team::Person Team::Person::fromReply(const QJsonObject& row)
{
    Person person;
    // A row without an id gets a fresh random one at each load. Such a person never equals their
    // earlier self, so setPeople then reports a change even if the backend sent the same row.
    person.id = Backend::text(row, QStringLiteral("id")).value_or(newId());
    person.name = Backend::text(row, QStringLiteral("name"));
    person.email = Backend::text(row, QStringLiteral("email")).value_or(QString());
    person.key = Backend::text(row, QStringLiteral("key")).value_or(QString());
    person.active = Backend::isTrue(row, QStringLiteral("active"));
    // A time that reading cannot parse leaves lastSeen empty, and neverOpened then counts an
    // active person as never having opened the application.
    if (const std::optional<QString> seen = Backend::text(row, QStringLiteral("last_seen_at")))
        person.lastSeen = reading(*seen);
    person.plan = Backend::text(row, QStringLiteral("plan")).value_or(QStringLiteral("recorder")).toLower();
    person.manages = Backend::isTrue(row, QStringLiteral("manages"));
    person.bills = Backend::isTrue(row, QStringLiteral("bills"));
    return person;
}

QString Team::Person::role() const
{
    // Ownership is tested first: someone with both bills and manages is shown as "Owner", not
    // "Manager".
    if (bills)
        return QStringLiteral("Owner");
    if (manages)
        return QStringLiteral("Manager");
    return QStringLiteral("Rep");
}

QString Team::Person::known() const
{
    return name.value_or(email);
}

// MARK: Team

Team::Team(Backend backend, SeatSession* session, QObject* parent)
    : QObject(parent), backend_(std::move(backend)), session_(session)
{
    // Without a session nothing clears the roster on sign-out. Only needsKey clears it; the other
    // states, checking included, leave it on show.
    if (session) {
        connect(session, &SeatSession::stateChanged, this, [this](const SeatSession::State& state) {
            if (state.kind() == SeatSession::State::Kind::needsKey)
                forgetSeat();
        });
    }
}

Team& Team::shared()
{
    // The application object owns the instance. The QPointer turns null when it is destroyed, so a
    // later call makes a new one instead of returning a dangling reference.
    static QPointer<Team> shared;
    if (!shared)
        shared = new Team(Backend::configured(), &SeatSession::shared(), QCoreApplication::instance());
    return *shared;
}

void Team::setCanManage(bool value)
{
    // The exchange stores the new value before the comparison, so a slot that reads canManage()
    // during the signal already sees it. Setting the same value again emits nothing.
    if (std::exchange(canManage_, value) != value)
        Q_EMIT canManageChanged(value);
}

void Team::setIsOwner(bool value)
{
    if (std::exchange(isOwner_, value) != value)
        Q_EMIT isOwnerChanged(value);
}

void Team::setPeople(QList<Person> value)
{
    // Person compares field by field, so a reload that brings an identical roster emits no signal,
    // while a single changed lastSeen does.
    if (value == people_)
        return;
    people_ = std::move(value);
    Q_EMIT peopleChanged(people_);
}

void Team::setLoading(bool value)
{
    if (std::exchange(loading_, value) != value)
        Q_EMIT loadingChanged(value);
}

void Team::setHubSpot(Connection value)
{
    if (value == hubSpot_)
        return;
    hubSpot_ = std::move(value);
    Q_EMIT hubSpotChanged(hubSpot_);
}

void Team::setTiers(QList<Tier> value)
{
    if (value == tiers_)
        return;
    tiers_ = std::move(value);
    Q_EMIT tiersChanged(tiers_);
}

void Team::forgetSeat()
{
    setPeople({});
    setTiers({});
    setCanManage(false);
    setIsOwner(false);
}

QList<Team::Person> Team::onFloor() const
{
    QList<Person> on;
    for (const Person& person : people_) {
        if (person.active)
            on.append(person);
    }
    return on;
}

int Team::neverOpened() const
{
    int count = 0;
    for (const Person& person : people_) {
        // Seats that are switched off are left out, so the count never exceeds the size of
        // onFloor().
        if (person.active && !person.lastSeen)
            ++count;
    }
    return count;
}

std::optional<QDateTime> Team::reading(const QString& text)
{
    return parseRfc3339(text);
}

// MARK: Roster

QCoro::Task<> Team::load(const QObject* endsWith)
{
    const std::optional<QString> key = seatKey();
    if (!key)
        co_return;
    // Set only once there is a key. From here every exit that still has the object must set it
    // back to false, or the roster would appear to load for ever.
    setLoading(true);
    QPointer<Team> self(this);
    // The raw pointer must not be followed after the await, but it still tells whether an ender
    // was given. A null ender alone could mean either none was given or it was destroyed.
    const QPointer<const QObject> ender(endsWith);
    const std::optional<QJsonObject> reply = co_await backend_.call(QStringLiteral("team"), *key, {}, endsWith);
    if (!self)
        co_return;
    if (endsWith && !ender) {
        setLoading(false);
        co_return;
    }
    // The seat signed out (or another signed in) meanwhile: this roster is not its to show.
    if (seatKey() != key) {
        setLoading(false);
        co_return;
    }
    // No reply and a reply without "allowed" end alike: only the right to manage is withdrawn,
    // while the roster, tiers and owner flag keep their last values.
    if (!reply || !Backend::isTrue(*reply, QStringLiteral("allowed"))) {
        setCanManage(false);
        setLoading(false);
        co_return;
    }
    QList<Person> people;
    const QJsonValue rows = reply->value(QStringLiteral("people"));
    for (const QJsonValue& row : rows.toArray()) {
        // A list that is not all objects counts as no list.
        if (!row.isObject()) {
            // One bad row empties the whole roster: an object, a number and an object give no
            // people rather than two. The rights below are still published.
            people.clear();
            break;
        }
        people.append(Person::fromReply(row.toObject()));
    }
    const bool owner = Backend::isTrue(*reply, QStringLiteral("owner"));
    // Only the owner gives tiers; each is an object with its name.
    QList<Tier> tiers;
    if (owner) {
        for (const QJsonValue& row : reply->value(QStringLiteral("tiers")).toArray()) {
            // A row that is no object reads as an empty one and has no name, so it is skipped
            // alone. Unlike in the roster, the other tiers stay.
            const std::optional<QString> name = Backend::text(row.toObject(), QStringLiteral("name"));
            if (name && !name->isEmpty())
                tiers.append(Tier { *name });
        }
    }
    // Rights and tiers go out before the people, so a slot on peopleChanged reads the rights that
    // belong to the new roster. Loading ends last, when everything is in place.
    setCanManage(true);
    setIsOwner(owner);
    setTiers(std::move(tiers));
    setPeople(std::move(people));
    setLoading(false);
}

QCoro::Task<Team::Added> Team::add(QString name, QString email)
{
    const std::optional<QString> key = seatKey();
    if (!key || !canManage_)
        co_return Added::refused(cannotAdd);
    QJsonObject fields;
    fields.insert(QStringLiteral("who"), name);
    fields.insert(QStringLiteral("mail"), email);
    QPointer<Team> self(this);
    const std::optional<QJsonObject> reply = co_await backend_.call(QStringLiteral("seat_add"), *key, fields);
    if (!reply)
        co_return Added::refused(Backend::unreachableText);
    if (!Backend::isTrue(*reply, QStringLiteral("ok")))
        co_return Added::refused(refusal(*reply));

    // The new seat's key is what links this reply to a row of the reloaded roster.
    const std::optional<QString> addedKey = Backend::text(*reply, QStringLiteral("key"));
    // The seat exists on the backend by now, so the result is done even if this object has gone or
    // the reload fails.
    if (self) {
        co_await load();
        if (self && addedKey && !addedKey->isEmpty()) {
            for (const Person& person : people_) {
                if (person.key == *addedKey)
                    co_return Added::done(person);
            }
        }
    }
    // Stands in when the reloaded roster has no row with the key. Its id is made here and is not
    // the backend's, and its plan and lastSeen keep their defaults.
    Person made;
    made.id = newId();
    made.name = Backend::text(*reply, QStringLiteral("name"));
    made.email = email;
    made.key = addedKey.value_or(QString());
    made.active = true;
    co_return Added::done(made);
}

QCoro::Task<std::optional<QString>> Team::set(Person person, bool on)
{
    QJsonObject fields;
    fields.insert(QStringLiteral("who"), person.id);
    // The flag carries the wanted state, whatever the procedure's name suggests: true switches the
    // seat on.
    fields.insert(QStringLiteral("on_off"), on);
    co_return co_await change(QStringLiteral("seat_stop"), fields, canManage_, cannotChangeSeats);
}

QCoro::Task<std::optional<QString>> Team::put(Person person, Tier tier)
{
    // This does not go through change because a success must also refresh the session. Here a
    // refused call returns its reason without reloading the roster.
    const std::optional<QString> key = seatKey();
    if (!key || !canManage_)
        co_return cannotChangePlans;
    QJsonObject fields;
    fields.insert(QStringLiteral("who"), person.id);
    // Sent in lower case, the form Person::plan has: a tier offered as "Manager" goes out as
    // "manager".
    fields.insert(QStringLiteral("tier"), tier.name.toLower());
    QPointer<Team> self(this);
    const std::optional<QJsonObject> reply = co_await backend_.call(QStringLiteral("seat_plan"), *key, fields);
    if (!reply)
        co_return Backend::unreachableText;
    if (!Backend::isTrue(*reply, QStringLiteral("ok")))
        co_return refusal(*reply);
    if (self) {
        co_await load();
        // The signed-in person's own tier may be the one that changed.
        if (self && session_)
            co_await session_->refresh();
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> Team::let_(Person person, bool manage)
{
    co_return co_await allow(QStringLiteral("grant_manage"), std::move(person), manage);
}

QCoro::Task<std::optional<QString>> Team::allow(QString procedure, Person person, bool flagged)
{
    QJsonObject fields;
    fields.insert(QStringLiteral("who"), person.id);
    fields.insert(QStringLiteral("allow"), flagged);
    // The owner flag is passed here where set passes canManage_, so a manager who does not own the
    // workspace gets the ownerOnly text and nothing is sent.
    co_return co_await change(procedure, fields, isOwner_, ownerOnly);
}

QCoro::Task<std::optional<QString>> Team::change(QString procedure, QJsonObject fields, bool permitted, QString denied)
{
    // A missing seat key gives the same text as a missing right. The caller read `permitted`
    // before this call, so a right that changes during the await does not affect it.
    const std::optional<QString> key = seatKey();
    if (!key || !permitted)
        co_return denied;
    QPointer<Team> self(this);
    const std::optional<QJsonObject> reply = co_await backend_.call(procedure, *key, fields);
    // Without a reply the roster is not read again, and the caller learns only that the backend
    // was not reached.
    if (!reply)
        co_return Backend::unreachableText;
    // Whatever the backend said, the roster shown is the backend's own.
    if (self)
        co_await load();
    // The reply is a local of the coroutine, so the verdict can still be given if the object went
    // away during the reload.
    if (Backend::isTrue(*reply, QStringLiteral("ok")))
        co_return std::nullopt;
    co_return refusal(*reply);
}

// MARK: Greetings and the CRM connection

QCoro::Task<> Team::greet(QString deal, std::optional<QString> rep)
{
    const std::optional<QString> key = seatKey();
    if (!key)
        co_return;
    QJsonObject fields;
    fields.insert(QStringLiteral("deal"), deal);
    // The field is sent even without a rep, as an explicit JSON null rather than left out.
    fields.insert(QStringLiteral("who"), rep ? QJsonValue(*rep) : QJsonValue(QJsonValue::Null));
    co_await backend_.call(QStringLiteral("greet"), *key, fields);
}

QCoro::Task<QList<Team::Greeting>> Team::greetings()
{
    const std::optional<QString> key = seatKey();
    if (!key)
        co_return QList<Greeting> {};
    const std::optional<QList<QJsonObject>> rows = co_await backend_.list(QStringLiteral("greeted"), *key);
    QList<Greeting> greetings;
    for (const QJsonObject& row : rows.value_or(QList<QJsonObject> {})) {
        const std::optional<QString> deal = Backend::text(row, QStringLiteral("deal"));
        const std::optional<QString> at = Backend::text(row, QStringLiteral("at"));
        const std::optional<QDateTime> when = at ? reading(*at) : std::nullopt;
        // A greeting needs both a deal and a readable time. A missing rep is allowed and stays
        // none.
        if (!deal || !when)
            continue;
        greetings.append(Greeting { *deal, *when, Backend::text(row, QStringLiteral("rep")) });
    }
    co_return greetings;
}

QCoro::Task<> Team::loadConnection(const QObject* endsWith)
{
    const std::optional<QString> key = seatKey();
    if (!key)
        co_return;
    QPointer<Team> self(this);
    const QPointer<const QObject> ender(endsWith);
    const std::optional<QJsonObject> reply
        = co_await backend_.call(QStringLiteral("connection"), *key, {}, endsWith);
    // Every way out here leaves hubSpot untouched. A reply that merely lacks "connected" is no
    // failure, though, and is published as not connected.
    if (!self || !reply || (endsWith && !ender))
        co_return;
    const std::optional<QString> since = Backend::text(*reply, QStringLiteral("since"));
    setHubSpot(Connection { Backend::isTrue(*reply, QStringLiteral("connected")), Backend::text(*reply, QStringLiteral("hub")),
        since ? reading(*since) : std::nullopt });
}

std::optional<QUrl> Team::connectURL() const
{
    const std::optional<QString> key = seatKey();
    if (!key || backend_.home().isEmpty())
        return std::nullopt;
    // The backend's contract puts the seat key in this address's query, so the address is itself
    // a credential: it is only ever handed to the browser, never logged or stored. Every byte
    // outside the unreserved set is encoded, "+" included, so the key arrives as it is.
    QUrl url = Network::address(backend_.home(), QStringLiteral("functions/v1/hubspot/start"));
    // A key "a+b" becomes "key=a%2Bb"; a bare plus could be read as a space at the other end.
    // Strict mode makes a malformed query invalidate the address instead of being repaired, which
    // the check below turns into none.
    url.setQuery(QStringLiteral("key=") + QString::fromLatin1(QUrl::toPercentEncoding(*key)), QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

} // namespace kestrove
