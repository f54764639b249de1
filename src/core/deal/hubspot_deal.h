#pragma once

#include "deal/deal_extras.h"
#include "deal/drive_away.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <optional>

namespace kestrove {

// One CRM deal with the fields the system uses. The CRM names a deal "<reference> - <customer>".
class HubSpotDeal {
public:
    struct Vehicle {
        std::optional<QString> make;
        std::optional<QString> variant; // model and variant words
        std::optional<QString> year;
        std::optional<QUrl> imageURL;
        std::optional<QUrl> listingURL;
        std::optional<QString> hub; // the location that holds the car
        std::optional<QString> address;

        Vehicle(std::optional<QString> make, std::optional<QString> variant, std::optional<QString> year,
            std::optional<QUrl> imageURL, std::optional<QUrl> listingURL, std::optional<QString> hub,
            std::optional<QString> address);

        // Year, make and variant that are present, joined by spaces: "2019 Toyota Hilux SR5".
        std::optional<QString> description() const;

        static Vehicle fromJson(const QJsonObject& object);
        QJsonObject toJson() const;
        friend bool operator==(const Vehicle&, const Vehicle&) = default;
    };

    HubSpotDeal(QString id, QString name, std::optional<QString> stage, std::optional<QString> amount, bool isClosed,
        std::optional<QDateTime> lastModified, std::optional<Vehicle> vehicle, std::optional<QString> appointmentID);

    // The CRM record id; a deal's identity in lists.
    const QString& id() const { return id_; }

    QString name;
    std::optional<QString> stage; // pipeline stage id
    std::optional<QString> amount; // exactly as the CRM gives it
    bool isClosed = false;
    std::optional<QDateTime> lastModified;
    std::optional<Vehicle> vehicle;
    std::optional<QString> appointmentID;
    std::optional<QString> ownerID;
    std::optional<QString> siteState; // state code of the site at the time of sale
    bool isInterstate = false;
    std::optional<QDateTime> soldAt;
    std::optional<QString> bookingSlot; // free text, such as "10:00 am - 10:30 am"
    std::optional<QDateTime> bookedAt;
    std::optional<QString> testDriveStatus;
    DealExtras extras;
    DriveAway driveAway;

    // The text after the first " - " of the name, trimmed.
    std::optional<QString> customerName() const;
    // The first word of the name, upper-cased; empty when the name has none.
    QString reference() const;
    // The local hour of the booked test drive, from the booked time or else the slot text.
    std::optional<int> bookedHour() const;
    bool hasArrived() const;

    static HubSpotDeal fromJson(const QJsonObject& object);
    QJsonObject toJson() const;
    friend bool operator==(const HubSpotDeal&, const HubSpotDeal&) = default;

private:
    QString id_;
};

} // namespace kestrove
