// Seat sessions in each state, for the gate's QML tests: on the fake backend and an in-memory
// keychain, each with a settings file of its own. And one controller on the fakes for the settings
// window's and the seats sheet's tests, made the first time a test asks for it.

#include "controller_fixture.h"

#include "accounts/keychain.h"
#include "accounts/seat_session.h"
#include "fake_backend.h"
#include "hubspot/sales_person.h"
#include "links.h"
#include "support/network.h"
#include "support/stored_json.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQmlEngine>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <QtQml/qqml.h>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace kestrove::test {

namespace {

using fakes::Answer;
using fakes::FakeBackend;

class GateFixture : public QObject {
    Q_OBJECT
public:
    GateFixture()
    {
        // The backend never says who holds a seat (an answer that is neither yes nor no): a stored
        // key without a cached holder stays unsettled, and a cached holder stays signed in.
        backend_.script("POST", FakeBackend::mySeat, Answer::json(R"({"found": null})"));
        Keychain::open(keychain_);
    }

    // Never started: unknown.
    Q_INVOKABLE QObject* fresh() { return made(); }
    // A stored seat key whose holder the backend does not confirm: checking.
    Q_INVOKABLE QObject* checking()
    {
        Keychain::set(QStringLiteral("seat-key-1"), Keychain::seatKey);
        return started(made());
    }
    Q_INVOKABLE QObject* needsKey()
    {
        Keychain::set(QString(), Keychain::seatKey);
        return started(made());
    }
    // Signed out, in a build without a backend.
    Q_INVOKABLE QObject* withoutBackend()
    {
        Keychain::set(QString(), Keychain::seatKey);
        return started(new SeatSession(Backend(QUrl(), QString()),
            std::make_unique<QSettings>(settingsFile(), QSettings::IniFormat), &QDateTime::currentDateTimeUtc, this));
    }
    // A stored seat key and its cached holder: allowed at once.
    Q_INVOKABLE QObject* allowed()
    {
        Keychain::set(QStringLiteral("seat-key-1"), Keychain::seatKey);
        const SeatSession::Holder holder { QStringLiteral("Sam"), std::nullopt, QStringLiteral("Northside"),
            std::nullopt, SeatSession::Tier::manager };
        return started(made([&](QSettings& settings) {
            settings.setValue(SeatSession::holderSetting, StoredJson::serialize(holder.toJson()));
        }));
    }
    // From now on the browser is this fixture: it records what it is asked to open, and opens it
    // when `opens` is true.
    Q_INVOKABLE void browser(bool opens)
    {
        Links::setOpener([this, opens](const QUrl& address) {
            opened_.append(address.toString());
            return opens;
        });
    }
    Q_INVOKABLE QStringList opened() const { return opened_; }
    // How often the backend was asked who holds the seat.
    Q_INVOKABLE int seatLookups() const { return backend_.count("POST", FakeBackend::mySeat); }
    // No request of the application is waiting for its answer, so nothing is cut off at the end.
    Q_INVOKABLE bool networkIdle() const { return Network::manager().findChildren<QNetworkReply*>().isEmpty(); }
    Q_INVOKABLE int stateOf(QObject* session) const
    {
        return int(qobject_cast<SeatSession*>(session)->state().kind());
    }

private:
    QString settingsFile() { return folder_.filePath(QStringLiteral("settings-%1.ini").arg(++made_)); }
    // A session over a settings file of its own, filled first by `prepare`.
    SeatSession* made(const std::function<void(QSettings&)>& prepare = {})
    {
        const QString file = settingsFile();
        if (prepare) {
            QSettings settings(file, QSettings::IniFormat);
            prepare(settings);
        }
        return new SeatSession(Backend(backend_.base(), FakeBackend::clientKey),
            std::make_unique<QSettings>(file, QSettings::IniFormat), &QDateTime::currentDateTimeUtc, this);
    }
    static SeatSession* started(SeatSession* session)
    {
        session->start();
        return session;
    }

    FakeBackend backend_;
    std::shared_ptr<MemoryKeychainStore> keychain_ = std::make_shared<MemoryKeychainStore>();
    QTemporaryDir folder_;
    int made_ = 0;
    QStringList opened_;
};

// The settings' controller: a seat signed in with the rights a test gives, the roster the backend
// lists, and what the backend was sent.
class SettingsFixture : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* session READ session CONSTANT)

public:
    SettingsFixture()
    {
        fixture_.make();
        ControllerFixture::settle();
    }

    QObject* session() const { return fixture_.session.get(); }

    // Signs `email` in and loads the workspace as the backend lists it: `people` is the JSON of
    // its "people", and the owner is given three tiers.
    Q_INVOKABLE void signIn(const QString& email, bool owner, bool manages, const QString& people)
    {
        fixture_.signIn({ QStringLiteral("Sam"), email, QStringLiteral("Northside"), std::nullopt,
            SeatSession::Tier::manager });
        roster(owner, manages, people);
        fixture_.backend.clearRequests();
    }
    Q_INVOKABLE void roster(bool owner, bool manages, const QString& people)
    {
        QJsonObject reply { { "allowed", manages }, { "owner", owner },
            { "people", QJsonDocument::fromJson(people.toUtf8()).array() } };
        if (owner)
            reply.insert("tiers", QJsonArray { QJsonObject { { "name", "Recorder" } },
                QJsonObject { { "name", "Bridgetop" } }, QJsonObject { { "name", "Manager" } } });
        fixture_.backend.script("POST", FakeBackend::procedure(QStringLiteral("team")), Answer::json(reply));
        await(fixture_.team->load());
    }
    // The backend's answers to a workspace procedure, in order (the last repeats).
    Q_INVOKABLE void answer(const QString& procedure, const QStringList& replies)
    {
        std::vector<Answer> answers;
        for (const QString& reply : replies)
            answers.push_back(Answer::json(QJsonDocument::fromJson(reply.toUtf8()).object()));
        fixture_.backend.script("POST", FakeBackend::procedure(procedure), answers);
    }
    Q_INVOKABLE int sent(const QString& procedure) const
    {
        return fixture_.backend.count("POST", FakeBackend::procedure(procedure));
    }
    // The body of the last request to a procedure, as an object.
    Q_INVOKABLE QVariantMap lastSent(const QString& procedure) const
    {
        const auto requests = fixture_.backend.requests("POST", FakeBackend::procedure(procedure));
        return requests.empty() ? QVariantMap {} : requests.back().json().toVariantMap();
    }
    // A keychain item once every write has reached the store; undefined when there is none.
    Q_INVOKABLE QVariant keychainItem(const QString& name) const
    {
        await(Keychain::flushed());
        const std::optional<QString> item = fixture_.keychain->item(name);
        return item ? QVariant(*item) : QVariant();
    }
    // The CRM's sales people by name, each at the dealership's address of their first name: the
    // controller holds them, and the CRM gives the same to a read of the team that a sign-in set
    // off, whenever it answers.
    Q_INVOKABLE void salesPeople(const QStringList& names)
    {
        std::vector<SalesPerson> people;
        QJsonArray owners;
        for (const QString& name : names) {
            const QString id = QString::number(people.size() + 11);
            const QString email = name.section(u' ', 0, 0).toLower() + QStringLiteral("@northside.com.au");
            people.emplace_back(id, name, email);
            owners.append(QJsonObject { { "id", id }, { "firstName", name.section(u' ', 0, 0) },
                { "lastName", name.section(u' ', 1) }, { "email", email } });
        }
        owned(owners);
        fixture_.session->readiness()->setSalesPeople(std::move(people));
    }
    // What the controller keeps across runs: the accent's raw value and the rep's owner id.
    Q_INVOKABLE int accent() const { return int(fixture_.session->settings()->accent()); }
    Q_INVOKABLE QString ownerID() const { return fixture_.session->settings()->ownerID(); }
    // Back to a signed-out seat with the default look and nothing typed.
    Q_INVOKABLE void reset()
    {
        fixture_.signOut();
        SettingsState& settings = *fixture_.session->settings();
        settings.setPastedKey(QString());
        settings.setSolidBackground(true);
        settings.setAppearance(Style::Appearance::system);
        settings.setAccent(Style::Accent::kestrove);
        owned({});
        fixture_.session->readiness()->setSalesPeople({});
        fixture_.backend.clearRequests();
    }

private:
    // The CRM's answer to a read of its owners; a read already answered with others is waited for.
    void owned(const QJsonArray& owners)
    {
        fixture_.hubspot.script("GET", fakes::FakeHubSpot::owners, Answer::json(QJsonObject { { "results", owners } }));
        ControllerFixture::waitUntil([] { return Network::manager().findChildren<QNetworkReply*>().isEmpty(); });
    }

    mutable ControllerFixture fixture_;
};

} // namespace

void quickSetup(QQmlEngine&)
{
    static GateFixture* fixture = nullptr;
    if (!fixture) {
        fixture = new GateFixture;
        fixture->setParent(QCoreApplication::instance());
        qmlRegisterSingletonInstance("Kestrove.TestFixtures", 1, 0, "GateFixture", fixture);
        // Made on first use, so the gate's tests never wait for a controller; the engine that made
        // it ends it (its fakes and the controller's threads included) while the application is
        // still there.
        qmlRegisterSingletonType<SettingsFixture>("Kestrove.TestFixtures", 1, 0, "SettingsFixture",
            [](QQmlEngine*, QJSEngine*) -> QObject* { return new SettingsFixture; });
    }
}

} // namespace kestrove::test

#include "quick_setup.moc"
