/*
 * Converts a rep to and from stored JSON and hashes it. Reading and writing share the same three
 * keys, so a key renamed on one side must be renamed on the other.
 */
#include "hubspot/sales_person.h"

#include "support/stored_json.h"

namespace kestrove {

SalesPerson SalesPerson::fromJson(const QJsonObject& object)
{
    return SalesPerson(StoredJson::required<QString>(object, "id"), StoredJson::required<QString>(object, "name"),
        StoredJson::optional<QString>(object, "email"));
}

QJsonObject SalesPerson::toJson() const
{
    QJsonObject object;
    StoredJson::put(object, "id", id_);
    StoredJson::put(object, "name", name);
    StoredJson::put(object, "email", email);
    return object;
}

// Covers the same fields as the defaulted ==, so equal reps hash alike; a field added to the class
// belongs here too.
size_t qHash(const SalesPerson& person, size_t seed) noexcept
{
    // A presence mark keeps an absent email apart from an empty one.
    seed = qHashMulti(seed, person.id(), person.name, person.email.has_value());
    if (person.email)
        seed = qHashMulti(seed, *person.email);
    return seed;
}

} // namespace kestrove
