#pragma once

#include "accounts/backend.h"
#include "accounts/keychain.h"
#include "fake_backend.h"
#include "test_support.h"

#include <QSettings>

#include <gtest/gtest.h>

#include <memory>

namespace kestrove::test {

// A fresh in-memory keychain for every test, and the fake backend with a client for it.
class AccountsTest : public ::testing::Test {
protected:
    std::shared_ptr<MemoryKeychainStore> keychain = std::make_shared<MemoryKeychainStore>();
    fakes::FakeBackend backend;

    void SetUp() override { await(Keychain::open(keychain)); }
    void TearDown() override
    {
        await(Keychain::flushed());
        await(Keychain::open(std::make_shared<MemoryKeychainStore>()));
    }

    Backend client() const { return Backend(backend.base(), fakes::FakeBackend::clientKey); }
    QString settingsFile() const { return dataRoot() + QStringLiteral("/settings.ini"); }
    std::unique_ptr<QSettings> settings() const
    {
        return std::make_unique<QSettings>(settingsFile(), QSettings::IniFormat);
    }
};

} // namespace kestrove::test
