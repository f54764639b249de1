#include "accounts/keychain.h"

#include <QSet>

#include <coroutine>
#include <deque>
#include <utility>
#include <vector>

namespace kestrove {

QCoro::Task<std::optional<QString>> MemoryKeychainStore::read(QString account)
{
    co_return item(account);
}

QCoro::Task<bool> MemoryKeychainStore::write(QString account, QString value)
{
    if (!writable_)
        co_return false;
    ++writes_;
    put(account, value);
    co_return true;
}

std::optional<QString> MemoryKeychainStore::item(const QString& account) const
{
    const auto found = items_.constFind(account);
    if (found == items_.constEnd())
        return std::nullopt;
    return *found;
}

void MemoryKeychainStore::put(const QString& account, const QString& value)
{
    if (value.isEmpty())
        items_.remove(account);
    else
        items_.insert(account, value);
}

namespace Keychain {
namespace {

// What the store said of one write, for a caller that waits to know.
struct Outcome {
    std::optional<bool> taken;
    std::coroutine_handle<> waiter;
};

struct Write {
    std::shared_ptr<KeychainStore> store;
    QString account;
    QString value;
    std::shared_ptr<Outcome> outcome; // none when nobody waits
};

struct State {
    std::shared_ptr<KeychainStore> store;
    QHash<QString, QString> items; // what readers see: the store's items as last read or set
    QSet<QString> setSinceOpen; // a value set while the store is still being read wins over the read
    std::deque<Write> pending;
    bool draining = false;
    std::vector<std::coroutine_handle<>> idleWaiters;
};

State& state()
{
    static State shared;
    return shared;
}

// Writes what is pending, oldest first, so that the store ends with the last value set.
QCoro::Task<> drain()
{
    State& s = state();
    while (!s.pending.empty()) {
        Write next = std::move(s.pending.front());
        s.pending.pop_front();
        const bool taken = co_await next.store->write(next.account, next.value);
        if (next.outcome) {
            next.outcome->taken = taken;
            if (const std::coroutine_handle<> waiter = std::exchange(next.outcome->waiter, {}))
                waiter.resume();
        }
    }
    s.draining = false;
    for (const std::coroutine_handle<> waiter : std::exchange(s.idleWaiters, {}))
        waiter.resume();
}

struct Idle {
    bool await_ready() const noexcept { return !state().draining; }
    void await_suspend(std::coroutine_handle<> waiter) { state().idleWaiters.push_back(waiter); }
    void await_resume() const noexcept { }
};

struct Answered {
    Outcome* outcome; // held by the waiting coroutine
    bool await_ready() const noexcept { return outcome->taken.has_value(); }
    void await_suspend(std::coroutine_handle<> waiter) { outcome->waiter = waiter; }
    bool await_resume() const noexcept { return *outcome->taken; }
};

// Readers see the value at once; the store gets it after every write asked for before it.
void enqueue(const QString& value, const QString& account, std::shared_ptr<Outcome> outcome)
{
    State& s = state();
    if (value.isEmpty())
        s.items.remove(account);
    else
        s.items.insert(account, value);
    s.setSinceOpen.insert(account);
    if (!s.store) {
        if (outcome)
            outcome->taken = false;
        return;
    }
    s.pending.push_back({ s.store, account, value, std::move(outcome) });
    if (!s.draining) {
        s.draining = true;
        drain();
    }
}

} // namespace

const QStringList& items()
{
    static const QStringList known { seatKey, hubSpotToken, repName, ownerID, appearance, solidBackground };
    return known;
}

QCoro::Task<> open(std::shared_ptr<KeychainStore> store)
{
    State& s = state();
    s.store = store;
    s.items.clear();
    s.setSinceOpen.clear();
    for (const QString& account : items()) {
        const std::optional<QString> value = co_await store->read(account);
        // Opened again meanwhile: that store's items count, not these.
        if (s.store != store)
            co_return;
        if (value && !value->isEmpty() && !s.setSinceOpen.contains(account))
            s.items.insert(account, *value);
    }
}

std::optional<QString> get(const QString& account)
{
    const State& s = state();
    const auto found = s.items.constFind(account);
    if (found == s.items.constEnd())
        return std::nullopt;
    return *found;
}

void set(const QString& value, const QString& account)
{
    enqueue(value, account, nullptr);
}

QCoro::Task<bool> store(QString value, QString account)
{
    auto outcome = std::make_shared<Outcome>();
    enqueue(value, account, outcome);
    Answered answered { outcome.get() };
    const bool taken = co_await answered;
    co_return taken;
}

QCoro::Task<> flushed()
{
    co_await Idle {};
}

} // namespace Keychain

} // namespace kestrove
