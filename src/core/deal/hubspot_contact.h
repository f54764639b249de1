/*
 * Holds a customer's id, name and optional phone, with JSON conversion and equality over all three
 * fields.
 */
#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace kestrove {

// A CRM contact: a customer.
class HubSpotContact {
public:
    HubSpotContact(QString id, QString name, std::optional<QString> phone)
        : name(std::move(name)), phone(std::move(phone)), id_(std::move(id))
    {
    }

    // Read-only, unlike the name and phone: no setter changes the id of an existing contact.
    const QString& id() const { return id_; }

    QString name;
    std::optional<QString> phone;

    static HubSpotContact fromJson(const QJsonObject& object);
    QJsonObject toJson() const;
    friend bool operator==(const HubSpotContact&, const HubSpotContact&) = default;

private:
    QString id_;
};

} // namespace kestrove
