#pragma once

// What the dashboards' screens asked of the fake CRM.

#include "../controller/controller_test_crm.h"

#include "controller_fixture.h"
#include "fake_hubspot.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace kestrove::test {

// What a request to the fake CRM was for: "followUps", "site", "floor", "day", "deals" (any
// other deal search), or its method and path.
inline QString kindOf(const fakes::RecordedRequest& request)
{
    using fakes::FakeHubSpot;
    const auto isA = [&](const QByteArray& method, const QString& pattern) {
        return request.method == method && fakes::FakeHttpServer::matches(pattern, request.rawPath);
    };
    if (isA("POST", FakeHubSpot::contactSearch))
        return QStringLiteral("followUps");
    if (isA("GET", FakeHubSpot::owner))
        return QStringLiteral("site");
    if (!isA("POST", FakeHubSpot::dealSearch))
        return QString::fromUtf8(request.method) + u' ' + request.path;
    const QStringList shape = filterShape(request.json());
    if (shape.contains(QStringLiteral("test_drive_booking_date GTE")))
        return QStringLiteral("day");
    if (shape.contains(QStringLiteral("test_drive_status EQ")))
        return QStringLiteral("floor");
    return QStringLiteral("deals");
}

// What the CRM was asked, in order, once every request has been answered; then forgotten.
inline QStringList askedOnceQuiet(ControllerFixture& fixture)
{
    EXPECT_TRUE(ControllerFixture::waitUntil([] { return !requestsRunning(); }));
    ControllerFixture::settle();
    QStringList kinds;
    for (const fakes::RecordedRequest& request : fixture.hubspot.requests())
        kinds << kindOf(request);
    fixture.hubspot.clearRequests();
    return kinds;
}

// A controller on the fakes for the rep "11", and a model of `Model` shown on it once its first
// reads have ended.
template <class Model> struct ShownModel {
    ShownModel()
    {
        model.setSession(&session);
        model.setShown(true);
        askedOnceQuiet(fixture);
    }

    ControllerFixture fixture;
    SessionViewModel& session = connected(fixture, "11");
    Model model;
};

} // namespace kestrove::test
