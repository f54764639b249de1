// Seat sessions in each state, for the gate's QML tests: on the fake backend and an in-memory
// keychain, each with a settings file of its own.

#include "accounts/keychain.h"
#include "accounts/seat_session.h"
#include "fake_backend.h"
#include "links.h"
#include "support/network.h"
#include "support/stored_json.h"

#include <QCoreApplication>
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

class GateStage : public QObject {
    Q_OBJECT
public:
    GateStage()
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
    // From now on the browser is this stage: it records what it is asked to open, and opens it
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
    // A session over a settings file of its own, filled first by `prepare`.
    SeatSession* made(const std::function<void(QSettings&)>& prepare = {})
    {
        const QString file = folder_.filePath(QStringLiteral("settings-%1.ini").arg(++made_));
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

} // namespace

void quickSetup(QQmlEngine&)
{
    static GateStage* stage = nullptr;
    if (!stage) {
        stage = new GateStage;
        stage->setParent(QCoreApplication::instance());
        qmlRegisterSingletonInstance("Kestrove.TestStage", 1, 0, "GateStage", stage);
    }
}

} // namespace kestrove::test

#include "quick_setup.moc"
