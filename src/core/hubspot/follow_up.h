#pragma once

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <optional>

namespace kestrove {

// A contact to follow up (`HubSpotClient::FollowUp`), identified by `id`.
struct FollowUp {
    QString id;
    QString name;
    std::optional<QString> phone;
    std::optional<QString> email;
    std::optional<QDateTime> checkedIn;
    std::optional<QDateTime> lastDrove;
    std::optional<QString> status;

    bool operator==(const FollowUp&) const = default;

    // The contact's page in the CRM web app.
    std::optional<QUrl> url(const QString& portalID) const;
};

} // namespace kestrove
