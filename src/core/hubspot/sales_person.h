#pragma once

#include <QHash>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <optional>

namespace kestrove {

// A CRM owner: a sales rep. Hashable, so it can key sets and maps.
class SalesPerson {
public:
    SalesPerson(QString id, QString name, std::optional<QString> email)
        : name(std::move(name)), email(std::move(email)), id_(std::move(id))
    {
    }

    // The rep's CRM owner id.
    const QString& id() const { return id_; }

    QString name;
    std::optional<QString> email;

    static SalesPerson fromJson(const QJsonObject& object);
    QJsonObject toJson() const;
    friend bool operator==(const SalesPerson&, const SalesPerson&) = default;

private:
    QString id_;
};

size_t qHash(const SalesPerson& person, size_t seed = 0) noexcept;

} // namespace kestrove

template <> struct std::hash<kestrove::SalesPerson> {
    size_t operator()(const kestrove::SalesPerson& person) const noexcept { return kestrove::qHash(person); }
};
