#include "accounts/keychain.h"
#include "test_support.h"

#include <QTimer>

#include <QCoro/QCoroTimer>

#include <gtest/gtest.h>

using namespace kestrove;

namespace {

// A store whose writes finish on a later turn of the event loop, counting how many overlap.
class SlowStore : public MemoryKeychainStore {
public:
    int running = 0;
    int mostRunning = 0;

    QCoro::Task<bool> write(QString account, QString value) override
    {
        mostRunning = std::max(mostRunning, ++running);
        QTimer timer;
        timer.start(0);
        co_await timer;
        --running;
        co_return co_await MemoryKeychainStore::write(account, value);
    }
};

} // namespace

class KeychainTest : public ::testing::Test {
protected:
    std::shared_ptr<MemoryKeychainStore> store = std::make_shared<MemoryKeychainStore>();

    void open(std::shared_ptr<MemoryKeychainStore> opened)
    {
        store = std::move(opened);
        test::await(Keychain::open(store));
    }
    void TearDown() override
    {
        test::await(Keychain::flushed());
        test::await(Keychain::open(std::make_shared<MemoryKeychainStore>()));
    }
};

TEST_F(KeychainTest, ReadsTheKnownItemsOnceAtOpening)
{
    auto filled = std::make_shared<MemoryKeychainStore>();
    filled->put(Keychain::seatKey, "seat-1");
    filled->put(Keychain::repName, "Sam Smith");
    filled->put("not-ours", "x");
    open(filled);

    EXPECT_EQ(Keychain::get(Keychain::seatKey), "seat-1");
    EXPECT_EQ(Keychain::get(Keychain::repName), "Sam Smith");
    EXPECT_EQ(Keychain::get(Keychain::ownerID), std::nullopt);
    EXPECT_EQ(Keychain::get("not-ours"), std::nullopt);

    // What changes in the store afterwards is not read again; the opened copy stands.
    filled->put(Keychain::seatKey, "changed elsewhere");
    EXPECT_EQ(Keychain::get(Keychain::seatKey), "seat-1");
}

TEST_F(KeychainTest, SettingWritesThroughAndEmptyRemoves)
{
    open(store);
    Keychain::set("first", Keychain::ownerID);
    Keychain::set("second", Keychain::ownerID);
    EXPECT_EQ(Keychain::get(Keychain::ownerID), "second");
    test::await(Keychain::flushed());
    EXPECT_EQ(store->item(Keychain::ownerID), "second");

    Keychain::set("", Keychain::ownerID);
    EXPECT_EQ(Keychain::get(Keychain::ownerID), std::nullopt);
    test::await(Keychain::flushed());
    EXPECT_EQ(store->item(Keychain::ownerID), std::nullopt);

    // Removing what is not there is no error.
    Keychain::set("", Keychain::appearance);
    test::await(Keychain::flushed());
    EXPECT_EQ(Keychain::get(Keychain::appearance), std::nullopt);
}

TEST_F(KeychainTest, WritesReachTheStoreOneAtATimeInOrder)
{
    auto slow = std::make_shared<SlowStore>();
    open(slow);
    Keychain::set("a", Keychain::seatKey);
    Keychain::set("", Keychain::seatKey);
    Keychain::set("c", Keychain::seatKey);
    Keychain::set("dark", Keychain::appearance);
    test::await(Keychain::flushed());

    EXPECT_EQ(slow->mostRunning, 1);
    EXPECT_EQ(slow->writes(), 4);
    EXPECT_EQ(slow->item(Keychain::seatKey), "c");
    EXPECT_EQ(slow->item(Keychain::appearance), "dark");
}

TEST_F(KeychainTest, ARefusedWriteKeepsTheStoredValue)
{
    store->put(Keychain::seatKey, "kept");
    open(store);
    store->setWritable(false);
    Keychain::set("new", Keychain::seatKey);
    Keychain::set("", Keychain::repName);
    test::await(Keychain::flushed());

    EXPECT_EQ(Keychain::get(Keychain::seatKey), "new"); // this run goes on with what was set
    EXPECT_EQ(store->item(Keychain::seatKey), "kept"); // the next run finds the old key, not none
}

TEST_F(KeychainTest, AStoreThatIsWaitedForSaysWhetherTheWriteWasTaken)
{
    auto slow = std::make_shared<SlowStore>();
    open(slow);
    Keychain::set("a", Keychain::repName); // still on its way when the next is asked for
    EXPECT_TRUE(test::await(Keychain::store("seat-1", Keychain::seatKey)));
    EXPECT_EQ(slow->item(Keychain::repName), "a");
    EXPECT_EQ(slow->item(Keychain::seatKey), "seat-1");

    slow->setWritable(false);
    EXPECT_FALSE(test::await(Keychain::store("", Keychain::seatKey)));
    EXPECT_EQ(Keychain::get(Keychain::seatKey), std::nullopt);
    EXPECT_EQ(slow->item(Keychain::seatKey), "seat-1");
}
