#pragma once

#include "accounts/keychain.h"

namespace kestrove {

// The desktop's own keychain (the Secret Service, or the desktop's wallet) through QtKeychain.
// There is never a fallback to a plain file: without a keychain service every item reads as
// missing and every write is refused.
class SecretServiceKeychainStore : public KeychainStore {
public:
    // Items of `service`: the system's own by default; tests use one of their own.
    explicit SecretServiceKeychainStore(QString service = Keychain::service);

    QCoro::Task<std::optional<QString>> read(QString account) override;
    QCoro::Task<bool> write(QString account, QString value) override;

private:
    QString service_;
};

} // namespace kestrove
