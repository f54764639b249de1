#pragma once

#include "deal/hubspot_deal.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace kestrove {

// A customer at the desk: the stints recorded with them so far and their talk time.
struct ActiveCustomer {
    QUuid id;
    std::optional<QString> reference; // the deal reference given at the start or typed later
    std::optional<HubSpotDeal> deal; // once found on the CRM
    QDateTime startedAt;
    QStringList recordings; // finished stint files, in recording order
    double elapsed = 0; // seconds of talk in the parked stints
    bool isWalkUp = false;

    // The customer's name from the deal, else the deal's reference; else the given reference
    // upper-cased; else "New customer".
    QString name() const;

    // The stored form, in the record of who is at the desk; fromJson throws StoredJson::FormatError.
    static ActiveCustomer fromJson(const QJsonObject& object);
    QJsonObject toJson() const;

    friend bool operator==(const ActiveCustomer&, const ActiveCustomer&) = default;
};

} // namespace kestrove
