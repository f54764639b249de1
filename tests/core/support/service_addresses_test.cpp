#include "hubspot/hubspot_client.h"
#include "support/backend_address.h"
#include "support/service_addresses.h"
#include "test_support.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace kestrove;

namespace {

// Puts the process's addresses back as they were, whatever the test did.
struct KeepAddresses {
    ServiceAddresses kept = ServiceAddresses::current();
    ~KeepAddresses() { ServiceAddresses::setCurrent(kept); }
};

} // namespace

TEST(ServiceAddresses, CompiledDefaultsAreTheCrmsPublicAddresses)
{
    const ServiceAddresses compiled = ServiceAddresses::compiled();
    EXPECT_EQ(compiled.hubspotApi, QUrl("https://api.hubapi.com"));
    EXPECT_EQ(compiled.hubspotWeb, QUrl("https://app.hubspot.com"));
    EXPECT_EQ(compiled.enginePort, 11987);
    // The test build names no backend.
    EXPECT_TRUE(compiled.backendHome.isEmpty());
}

TEST(ServiceAddresses, AFileReplacesWhatItNamesAndKeepsTheRest)
{
    KeepAddresses keep;
    const QString path = test::dataRoot() + "/services.json";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"backendHome":"http://127.0.0.1:4100","backendKey":"anon","hubspotApi":"http://127.0.0.1:4200",
                  "enginePort":4300})");
    file.close();

    const auto read = ServiceAddresses::read(path);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->backendHome, QUrl("http://127.0.0.1:4100"));
    EXPECT_EQ(read->enginePort, 4300);
    EXPECT_EQ(read->hubspotWeb, ServiceAddresses::compiled().hubspotWeb);

    ServiceAddresses::setCurrent(*read);
    EXPECT_EQ(backendHome(), QUrl("http://127.0.0.1:4100"));
    EXPECT_EQ(backendKey(), "anon");
    EXPECT_EQ(HubSpotClient::apiBase(), QUrl("http://127.0.0.1:4200"));
}

TEST(ServiceAddresses, WrittenAddressesReadBackTheSame)
{
    ServiceAddresses addresses = ServiceAddresses::compiled();
    addresses.backendHome = QUrl("http://127.0.0.1:1/");
    addresses.engineSha256 = "ab12";
    addresses.championship = QUrl("http://127.0.0.1:2/champ");
    const QString path = test::dataRoot() + "/services.json";
    ASSERT_TRUE(addresses.write(path));
    EXPECT_EQ(ServiceAddresses::read(path), addresses);
}

TEST(ServiceAddresses, AnUnreadableFileSaysWhy)
{
    QString problem;
    EXPECT_FALSE(ServiceAddresses::read(test::dataRoot() + "/missing.json", &problem));
    EXPECT_TRUE(problem.contains("could not be read"));

    const QString path = test::dataRoot() + "/bad.json";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"enginePort":70000})");
    file.close();
    EXPECT_FALSE(ServiceAddresses::read(path, &problem));
    EXPECT_TRUE(problem.contains("engine port"));
}
