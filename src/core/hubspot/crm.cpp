#include "hubspot/crm.h"

#include "support/backend_address.h"
#include "support/network.h"
#include "support/rfc3339.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>

#include <coroutine>
#include <utility>
#include <vector>

namespace kestrove {

// One borrow request in flight and everyone waiting on it. Its request is abandoned when it goes.
class CrmBorrow : public QObject {
public:
    CrmBorrow(QString seatKey, QObject* parent) : QObject(parent), seatKey(std::move(seatKey)) { }

    const QString seatKey;
    bool over = false;
    QString token; // once over: what was borrowed, or empty for nothing
    std::vector<std::coroutine_handle<>> waiters;

    // Awaits the end of the borrow and gives its token.
    struct Ended {
        CrmBorrow* borrow;
        bool await_ready() const noexcept { return borrow->over; }
        void await_suspend(std::coroutine_handle<> waiter) { borrow->waiters.push_back(waiter); }
        QString await_resume() const { return borrow->token; }
    };
    Ended ended() { return { this }; }
};

namespace {

constexpr qint64 freshFor = 300; // seconds a held token must still have to be handed out
constexpr qint64 assumedLife = 1500; // seconds, when the backend gives no expiry
constexpr int borrowTimeoutMs = 20000;

// Every broker alive, for refused(); all live on the main thread.
std::vector<CRM*>& brokers()
{
    static std::vector<CRM*> all;
    return all;
}

} // namespace

CRM::CRM(QUrl home, Clock now, QObject* parent) : QObject(parent), home_(std::move(home)), now_(std::move(now))
{
    brokers().push_back(this);
}

CRM::~CRM()
{
    std::erase(brokers(), this);
    home_.clear(); // callers released below must not start another borrow
    forget();
}

void CRM::refused(const QString& token)
{
    for (CRM* broker : brokers()) {
        if (broker->borrowed_ && broker->borrowed_->token == token)
            broker->borrowed_.reset();
    }
}

CRM& CRM::shared()
{
    static QPointer<CRM> shared;
    if (!shared)
        shared = new CRM(backendHome(), &QDateTime::currentDateTimeUtc, QCoreApplication::instance());
    return *shared;
}

QCoro::Task<std::optional<QString>> CRM::token(QString seatKey)
{
    for (;;) {
        // No key, no token: a token held for another seat is never handed to a signed-out caller.
        if (seatKey.isEmpty() || home_.isEmpty())
            co_return std::nullopt;
        // A copy: QCoro moves from a co_returned value of another type than the task's, and the
        // held token must stay for the next caller.
        if (borrowed_ && borrowed_->seatKey == seatKey && now_().msecsTo(borrowed_->until) > freshFor * 1000)
            co_return std::optional<QString>(borrowed_->token);

        if (!inFlight_) {
            inFlight_ = new CrmBorrow(seatKey, this);
            // Started from the event loop, so this caller is already waiting when it ends.
            QMetaObject::invokeMethod(
                this, [borrow = inFlight_, home = home_, seatKey, now = now_] { run(borrow, home, seatKey, now); },
                Qt::QueuedConnection);
        }
        const QPointer<CrmBorrow> borrow = inFlight_;
        const bool joins = borrow->seatKey == seatKey;
        const QString token = co_await borrow->ended();
        if (joins)
            co_return token.isEmpty() ? std::nullopt : std::optional<QString>(token);
        // Another seat's borrow was running: look again now that it is over.
    }
}

QCoro::Task<std::optional<QString>> CRM::renew(QString seatKey)
{
    forget();
    co_return co_await token(std::move(seatKey));
}

void CRM::forget()
{
    borrowed_.reset();
    if (inFlight_)
        end(inFlight_, std::nullopt);
}

void CRM::end(CrmBorrow* borrow, const std::optional<Borrowed>& result)
{
    if (borrow->over)
        return;
    borrow->over = true;
    if (inFlight_ == borrow)
        inFlight_ = nullptr;
    if (result)
        borrowed_ = result;
    borrow->token = result ? result->token : QString();
    // Waiters resume here, one after another, and read the token before the borrow goes.
    for (const std::coroutine_handle<> waiter : std::exchange(borrow->waiters, {}))
        waiter.resume();
    delete borrow; // abandons its request when it is still running
}

QCoro::Task<> CRM::run(QPointer<CrmBorrow> borrow, QUrl home, QString seatKey, Clock now)
{
    if (!borrow)
        co_return; // forgotten before it started
    const std::optional<Borrowed> result = co_await fetch(std::move(home), std::move(seatKey), std::move(now), borrow);
    // Gone or forgotten while the request ran: the answer goes nowhere.
    if (borrow && !borrow->over)
        static_cast<CRM*>(borrow->parent())->end(borrow, result);
}

QCoro::Task<std::optional<CRM::Borrowed>> CRM::fetch(QUrl home, QString seatKey, Clock now, QPointer<CrmBorrow> borrow)
{
    if (seatKey.isEmpty())
        co_return std::nullopt;
    QNetworkRequest request = Network::request(home, QStringLiteral("functions/v1/hubspot/token"), borrowTimeoutMs);
    request.setRawHeader("content-type", "application/json");
    const QByteArray body = QJsonDocument(QJsonObject { { "seat_key", seatKey } }).toJson(QJsonDocument::Compact);
    // Sent once; the status does not matter, only what the body says.
    const Network::Answer answer
        = co_await Network::send(request, "POST", body, Network::Delivery::mayRepeat, borrow.data());
    if (!answer.arrived())
        co_return std::nullopt;

    const QJsonDocument document = QJsonDocument::fromJson(answer.body);
    if (!document.isObject())
        co_return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue ok = object.value(QLatin1String("ok"));
    const QJsonValue token = object.value(QLatin1String("token"));
    // An empty token is no token: the caller falls back to a pasted key instead.
    if (!ok.isBool() || !ok.toBool() || !token.isString() || token.toString().isEmpty())
        co_return std::nullopt;

    const QJsonValue expires = object.value(QLatin1String("expires"));
    std::optional<QDateTime> until = expires.isString() ? parseRfc3339(expires.toString()) : std::nullopt;
    co_return Borrowed { token.toString(), until.value_or(now().addSecs(assumedLife)), seatKey };
}

} // namespace kestrove
