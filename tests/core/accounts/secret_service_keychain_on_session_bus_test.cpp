// Runs against a real Secret Service (gnome-keyring on a private session bus, started by the
// test's runner): the one test of the keychain layer that QtKeychain really talks to.

#include "accounts/secret_service_keychain.h"
#include "test_support.h"

#include <gtest/gtest.h>

using namespace kestrove;

TEST(SecretServiceOnSessionBus, WritesReadsReplacesAndRemovesAnItem)
{
    SecretServiceKeychainStore store;
    SecretServiceKeychainStore otherService(QStringLiteral("com.kestrove.elsewhere"));
    const QString account = QStringLiteral("seat-key");

    EXPECT_EQ(test::await(store.read(account)), std::nullopt);
    ASSERT_TRUE(test::await(otherService.write(account, QStringLiteral("theirs"))));

    ASSERT_TRUE(test::await(store.write(account, QStringLiteral("first key é"))));
    EXPECT_EQ(test::await(store.read(account)), QStringLiteral("first key é"));

    ASSERT_TRUE(test::await(store.write(account, QStringLiteral("second"))));
    EXPECT_EQ(test::await(store.read(account)), QStringLiteral("second"));

    ASSERT_TRUE(test::await(store.write(account, QString())));
    EXPECT_EQ(test::await(store.read(account)), std::nullopt);
    // Removing what is already gone is no failure.
    EXPECT_TRUE(test::await(store.write(account, QString())));

    // The same account name under another service is neither read nor touched.
    EXPECT_EQ(test::await(otherService.read(account)), QStringLiteral("theirs"));
}
