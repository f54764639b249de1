#pragma once

#include "crm_test_support.h"
#include "hubspot/pipeline_cache.h"
#include "test_support.h"

#include <QTimeZone>

namespace kestrove::test {

// A client of the fake CRM whose clock stands still at `now` (Brisbane time), with an empty
// pipeline cache on the same clock.
class BoardsTest : public CrmTest {
protected:
    QDateTime now = QDateTime(QDate(2024, 5, 1), QTime(10, 0), QTimeZone("Australia/Brisbane"));

    void SetUp() override
    {
        PipelineCache::shared().forget();
        PipelineCache::shared().setClock([this] { return now; });
    }
    void TearDown() override
    {
        PipelineCache::shared().forget();
        PipelineCache::shared().setClock([] { return QDateTime::currentDateTimeUtc(); });
    }

    HubSpotClient client()
    {
        HubSpotClient made = CrmTest::client();
        made.clock = [this] { return now; };
        return made;
    }

    // The JSON body of the only request of a route.
    QJsonObject onlyBody(const QByteArray& method, const QString& pattern)
    {
        const auto sent = crm.requests(method, pattern);
        EXPECT_EQ(sent.size(), 1u);
        return sent.empty() ? QJsonObject() : sent.front().json();
    }

    // A search body from a JSON literal, asking for every property of a full deal.
    static QJsonObject fullDealSearch(const char* literal)
    {
        QJsonObject body = props(literal);
        body.insert("properties", QJsonArray::fromStringList(HubSpotClient::dealProperties()));
        return body;
    }
};

} // namespace kestrove::test
