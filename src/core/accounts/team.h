#pragma once

#include "accounts/backend.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <optional>

namespace kestrove {

class SeatSession;

// What the signed-in seat may see and do in its dealership's workspace on the backend: its
// rights, the roster of the workspace's people, the greetings of customers on the floor and the
// workspace's CRM connection. Every call carries the seat key, read afresh from the keychain. The
// backend decides; the rights are checked here as well, so that nothing is sent that it would
// refuse. Other people's seat keys stay in memory only, and the roster goes when the seat signs
// out. Nothing throws out of it. Lives on the main thread.
class Team final : public QObject {
    Q_OBJECT

public:
    // One of the workspace's people with their seat and rights.
    struct Person {
        QString id;
        std::optional<QString> name;
        QString email;
        QString key; // their seat key: kept in memory only, never logged or stored
        bool active = false; // the seat is switched on
        std::optional<QDateTime> lastSeen; // last use of the application
        QString plan = QStringLiteral("recorder"); // the seat's tier, lower-cased
        bool manages = false; // may manage seats
        bool bills = false; // owns the workspace

        // One row of the "team" reply; a field of another type counts as missing.
        static Person fromReply(const QJsonObject& row);

        QString role() const; // "Owner", "Manager" or "Rep"
        QString known() const; // the name, else the e-mail address

        bool operator==(const Person&) const = default;
    };

    // What adding someone gave: the person, or the text to show.
    class Added {
    public:
        static Added done(Person person) { return Added(std::move(person), {}); }
        static Added refused(QString text) { return Added(std::nullopt, std::move(text)); }

        bool isDone() const { return person_.has_value(); }
        const std::optional<Person>& person() const { return person_; }
        const QString& text() const { return text_; }

        bool operator==(const Added&) const = default;

    private:
        Added(std::optional<Person> person, QString text) : person_(std::move(person)), text_(std::move(text)) { }
        std::optional<Person> person_;
        QString text_;
    };

    // A tier a seat can be put on, as the seat screen offers it.
    struct Tier {
        QString name;
        QString id() const { return name; }
        bool operator==(const Tier&) const = default;
    };

    // Which customer (by CRM deal) was greeted by whom, and when.
    struct Greeting {
        QString deal;
        QDateTime at;
        std::optional<QString> rep;
        bool operator==(const Greeting&) const = default;
    };

    // The workspace's CRM connection.
    struct Connection {
        bool connected = false;
        std::optional<QString> hub;
        std::optional<QDateTime> since;
        bool operator==(const Connection&) const = default;
    };

    Q_PROPERTY(bool canManage READ canManage NOTIFY canManageChanged)
    Q_PROPERTY(bool isOwner READ isOwner NOTIFY isOwnerChanged)
    Q_PROPERTY(QList<kestrove::Team::Person> people READ people NOTIFY peopleChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(kestrove::Team::Connection hubSpot READ hubSpot NOTIFY hubSpotChanged)
    Q_PROPERTY(QList<kestrove::Team::Tier> tiers READ tiers NOTIFY tiersChanged)

    // `session` is told to fetch its holder again after a change of tier, and its signing out
    // clears the roster; it may be none.
    Team(Backend backend, SeatSession* session, QObject* parent = nullptr);

    static Team& shared();

    bool canManage() const { return canManage_; }
    bool isOwner() const { return isOwner_; }
    const QList<Person>& people() const { return people_; }
    bool loading() const { return loading_; }
    const Connection& hubSpot() const { return hubSpot_; }
    // The tiers the owner can put a seat on, in the backend's order; empty for anyone else.
    const QList<Tier>& tiers() const { return tiers_; }

    // The people whose seat is on, in roster order, and how many of them never opened the application.
    QList<Person> onFloor() const;
    int neverOpened() const;

    // Reads the roster and rights again. With `endsWith`, the read ends once that object is
    // destroyed, and nothing of it is published.
    QCoro::Task<> load(const QObject* endsWith = nullptr);
    QCoro::Task<Added> add(QString name, QString email);
    // Switch a seat on or off, put it on another tier, give or take the right to manage seats:
    // none on success, else the text to show.
    QCoro::Task<std::optional<QString>> set(Person person, bool on);
    QCoro::Task<std::optional<QString>> put(Person person, Tier tier);
    QCoro::Task<std::optional<QString>> let_(Person person, bool manage);

    // Records that `rep` greeted the customer of `deal` now; failures are silent.
    QCoro::Task<> greet(QString deal, std::optional<QString> rep);
    // The workspace's greetings, oldest first as the backend keeps them; empty on any failure.
    QCoro::Task<QList<Greeting>> greetings();
    // Refreshes hubSpot; a failure keeps the last value. `endsWith` as for `load`.
    QCoro::Task<> loadConnection(const QObject* endsWith = nullptr);
    // The browser address that starts (or restarts) the workspace's CRM connection.
    std::optional<QUrl> connectURL() const;

    // An RFC 3339 date and time from the backend, with or without fractional seconds.
    static std::optional<QDateTime> reading(const QString& text);

Q_SIGNALS:
    void canManageChanged(bool canManage);
    void isOwnerChanged(bool isOwner);
    void peopleChanged(const QList<kestrove::Team::Person>& people);
    void loadingChanged(bool loading);
    void hubSpotChanged(const kestrove::Team::Connection& hubSpot);
    void tiersChanged(const QList<kestrove::Team::Tier>& tiers);

private:
    void setCanManage(bool value);
    void setIsOwner(bool value);
    void setPeople(QList<Person> value);
    void setLoading(bool value);
    void setHubSpot(Connection value);
    void setTiers(QList<Tier> value);
    // The seat left: its roster and rights go with it.
    void forgetSeat();

    QCoro::Task<std::optional<QString>> allow(QString procedure, Person person, bool flag);
    // A change the signed-in seat may make only when `permitted` (else `denied`, and nothing is
    // sent): the call, then a reload of the roster whatever the reply.
    QCoro::Task<std::optional<QString>> change(QString procedure, QJsonObject fields, bool permitted, QString denied);

    Backend backend_;
    QPointer<SeatSession> session_;
    bool canManage_ = false;
    bool isOwner_ = false;
    QList<Person> people_;
    bool loading_ = false;
    Connection hubSpot_;
    QList<Tier> tiers_;
};

} // namespace kestrove

Q_DECLARE_METATYPE(kestrove::Team::Person)
Q_DECLARE_METATYPE(kestrove::Team::Connection)
Q_DECLARE_METATYPE(kestrove::Team::Tier)
