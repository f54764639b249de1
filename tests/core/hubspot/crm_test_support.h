#pragma once

#include "fake_hubspot.h"
#include "hubspot/hubspot_client.h"
#include "test_support.h"

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace kestrove::test {

using std::chrono::milliseconds;

inline QStringList idsOf(const std::vector<HubSpotDeal>& deals)
{
    QStringList ids;
    for (const HubSpotDeal& deal : deals)
        ids << deal.id();
    return ids;
}

// A client of the fake CRM whose waits are recorded instead of slept.
class CrmTest : public ::testing::Test {
protected:
    fakes::FakeHubSpot crm;
    std::vector<milliseconds> waits;

    HubSpotClient client(const QString& token = QStringLiteral("pat-test-token"))
    {
        HubSpotClient made(token, crm.base());
        made.sleeper = [this](milliseconds wait) -> QCoro::Task<> {
            waits.push_back(wait);
            co_return;
        };
        return made;
    }
};

// Runs the operation to its end and gives the HubSpotError it threw; fails the test when it threw none.
template <class T> HubSpotError failureOf(QCoro::Task<T>&& task)
{
    try {
        test::await(std::move(task));
    } catch (const HubSpotError& error) {
        return error;
    }
    ADD_FAILURE() << "the operation did not fail";
    return HubSpotError::transport(QStringLiteral("(no error)"));
}

} // namespace kestrove::test
