#pragma once

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <optional>

namespace kestrove {

// A customer checked in today and waiting on the floor (`HubSpotClient::Waiting`), identified by `id`.
struct WaitingCustomer {
    QString id;
    QString reference;
    std::optional<QString> customer;
    std::optional<QString> vehicle;
    std::optional<QUrl> image;
    std::optional<QUrl> listing;
    QDateTime checkedInAt;
    std::optional<QString> ownerID;
    std::optional<QString> state;

    bool operator==(const WaitingCustomer&) const = default;

    // Whole minutes waited by `now`; never below 0.
    qint64 minutes(const QDateTime& now) const;

    // The deal's record page in the CRM web app.
    std::optional<QUrl> url(const QString& portalID) const;
};

} // namespace kestrove
