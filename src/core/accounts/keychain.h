#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace kestrove {

// Where the keychain's items really live: text items of the service "com.kestrove.mac", named
// by their account. Used from the main thread.
class KeychainStore {
public:
    virtual ~KeychainStore() = default;

    // The item's text, or none when there is no readable item: missing, empty, not UTF-8, or the
    // store is locked or absent. A reader never tells these apart.
    virtual QCoro::Task<std::optional<QString>> read(QString account) = 0;
    // Stores `value` under `account`, replacing the item in place; an empty value removes the
    // item. False when the store refused.
    virtual QCoro::Task<bool> write(QString account, QString value) = 0;
};

// A store that lives in memory only, for tests and for a machine without a keychain service.
class MemoryKeychainStore : public KeychainStore {
public:
    QCoro::Task<std::optional<QString>> read(QString account) override;
    QCoro::Task<bool> write(QString account, QString value) override;

    // What the store holds now, seen directly.
    std::optional<QString> item(const QString& account) const;
    void put(const QString& account, const QString& value); // "" removes
    int writes() const { return writes_; }
    // When false, every write is refused and changes nothing.
    void setWritable(bool writable) { writable_ = writable; }

private:
    QHash<QString, QString> items_;
    int writes_ = 0;
    bool writable_ = true;
};

// The one place where credentials and per-user settings that must survive a restart are kept.
// Its callers read and write synchronously, so the known items are read from the store once at
// start-up and every change is written through, one write at a time, in order.
namespace Keychain {

inline const QString service = QStringLiteral("com.kestrove.mac");

inline const QString seatKey = QStringLiteral("seat-key");
inline const QString hubSpotToken = QStringLiteral("hubspot-token");
inline const QString repName = QStringLiteral("rep-name");
inline const QString ownerID = QStringLiteral("owner-id");
inline const QString appearance = QStringLiteral("appearance");
inline const QString solidBackground = QStringLiteral("solid-background");

// Every item the system keeps; these are the ones read at start-up.
const QStringList& items();

// Makes `store` the keychain: forgets what was read before and reads every known item from it.
QCoro::Task<> open(std::shared_ptr<KeychainStore> store);

// The item's text, or none when it is not set (or could not be read).
std::optional<QString> get(const QString& account);

// Stores `value` under the item `account`; an empty value removes the item. Readers see the new
// value at once; the store gets it shortly after. A refused write is not reported: the item in
// the store keeps its last value.
void set(const QString& value, const QString& account);

// As set(), and resolves once the store has answered that write: true when it took the value,
// false when it refused it or there is no store.
QCoro::Task<bool> store(QString value, QString account);

// Resolves once every write asked for so far has reached the store (for quitting cleanly).
QCoro::Task<> flushed();

} // namespace Keychain

} // namespace kestrove
