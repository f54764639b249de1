#include "notes/vehicle_roster.h"

#include "notes/text_characters.h"
#include "support/stored_json.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace kestrove {
namespace {

// One section's answer. Strict: a value of the wrong type fails the question.
struct RosterReply {
    struct Item {
        std::optional<QString> description;
        std::optional<QString> role;
        std::optional<QString> mileage;
        std::optional<QString> notes;

        static Item fromJson(const QJsonObject& object)
        {
            return { StoredJson::optional<QString>(object, QStringLiteral("description")),
                StoredJson::optional<QString>(object, QStringLiteral("role")),
                StoredJson::optional<QString>(object, QStringLiteral("mileage")),
                StoredJson::optional<QString>(object, QStringLiteral("notes")) };
        }
        QJsonObject toJson() const
        {
            QJsonObject object;
            StoredJson::put(object, QStringLiteral("description"), description);
            StoredJson::put(object, QStringLiteral("role"), role);
            StoredJson::put(object, QStringLiteral("mileage"), mileage);
            StoredJson::put(object, QStringLiteral("notes"), notes);
            return object;
        }
    };
    std::vector<Item> vehicles; // null or absent: none

    static RosterReply fromJson(const QJsonObject& object)
    {
        return { StoredJson::optional<std::vector<Item>>(object, QStringLiteral("vehicles")).value_or(
            std::vector<Item> {}) };
    }
};

// Trimmed; absent when empty or a placeholder word.
std::optional<QString> detail(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    const QString lower = trimmed.toLower();
    if (trimmed.isEmpty() || lower == u"null" || lower == u"none" || lower == u"n/a")
        return std::nullopt;
    return trimmed;
}

Vehicle::Role roleOf(const std::optional<QString>& word)
{
    // Spaces and tabs only: a line break inside the word makes it unknown.
    QString lower = word.value_or(QString()).toLower();
    while (!lower.isEmpty() && (lower.front() == u' ' || lower.front() == u'\t'))
        lower.remove(0, 1);
    while (!lower.isEmpty() && (lower.back() == u' ' || lower.back() == u'\t'))
        lower.chop(1);
    static const QHash<QString, Vehicle::Role> words {
        { QStringLiteral("considering"), Vehicle::Role::considering },
        { QStringLiteral("buying"), Vehicle::Role::considering },
        { QStringLiteral("looking at"), Vehicle::Role::considering },
        { QStringLiteral("trading in"), Vehicle::Role::tradingIn },
        { QStringLiteral("trade in"), Vehicle::Role::tradingIn },
        { QStringLiteral("trade-in"), Vehicle::Role::tradingIn },
        { QStringLiteral("trading"), Vehicle::Role::tradingIn },
        { QStringLiteral("keeping"), Vehicle::Role::keeping },
        { QStringLiteral("keep"), Vehicle::Role::keeping },
        { QStringLiteral("owned"), Vehicle::Role::keeping },
        { QStringLiteral("selling privately"), Vehicle::Role::keeping },
    };
    return words.value(lower, Vehicle::Role::other);
}

// The identity of a car across sections: its words of three letters or more, sorted.
QString keyFor(const QString& description)
{
    static const QRegularExpression notLetter(QStringLiteral("[^a-z ]"));
    QString lower = description.toLower();
    lower.replace(notLetter, QStringLiteral(" "));
    QStringList words;
    for (const QString& word : lower.split(u' ', Qt::SkipEmptyParts)) {
        if (word.size() >= 3)
            words.append(word);
    }
    words.sort();
    return words.join(u' ');
}

std::vector<Vehicle> merged(const std::vector<Vehicle>& vehicles)
{
    std::vector<Vehicle> result;
    QHash<QString, size_t> places;
    for (const Vehicle& vehicle : vehicles) {
        const QString key = keyFor(vehicle.description);
        const auto place = places.constFind(key);
        if (place == places.constEnd()) {
            places.insert(key, result.size());
            result.push_back(vehicle);
            continue;
        }
        Vehicle& stored = result[*place];
        if (Vehicle::precedence(vehicle.role) > Vehicle::precedence(stored.role))
            stored.role = vehicle.role;
        if (TextCharacters::count(vehicle.description) > TextCharacters::count(stored.description))
            stored.description = vehicle.description;
        if (!stored.mileage)
            stored.mileage = vehicle.mileage;
        if (!stored.notes)
            stored.notes = vehicle.notes;
    }
    return result;
}

QCoro::Task<std::vector<Vehicle>> vehiclesInSection(std::shared_ptr<const LanguageModel> model, QString section)
{
    const RosterReply reply
        = co_await model->decodeJSON<RosterReply>(VehicleRoster::prompt(), QStringLiteral("Transcript:\n\n") + section);
    std::vector<Vehicle> vehicles;
    for (const RosterReply::Item& item : reply.vehicles) {
        const QString description = item.description.value_or(QString()).trimmed();
        if (description.isEmpty())
            continue;
        vehicles.push_back({ description, roleOf(item.role), detail(item.mileage), detail(item.notes) });
    }
    co_return vehicles;
}

} // namespace

const QString& VehicleRoster::prompt()
{
    static const QString text = QStringLiteral(R"PROMPT(You are reading a conversation recorded in a car dealership. List every vehicle that comes up, and say what each one is doing in the conversation.

There are usually several, and telling them apart is the whole job:
- cars the customer is here to buy, often two or three being compared
- a car they are trading in
- a car they own and are keeping, or selling themselves rather than trading
- cars belonging to somebody else entirely — a relative's, a friend's, or a car in another conversation happening nearby that the microphone picked up

Rules:
- A car is only "trading in" if the customer is actually giving it to the dealership. If they say they will sell it privately, it is "keeping".
- Keep each car's own mileage with it. Mileage stated for one car never belongs to another, and this is the most common way these records go wrong.
- Do not merge two cars because they are the same model. Two RAV4s of different colours or mileages are two vehicles.
- Include cars that turn out not to be the customer's, marked "other", so that later nothing attaches their figures to this deal.
- Never list the same car twice. A car cannot be both bought and traded, and a car the customer is looking at is not also their trade-in.
- Use the words the conversation used. If a detail was not said, leave it out.

Reply with JSON only:
{"vehicles": [{"description": string, "role": string, "mileage": string or null, "notes": string or null}]}
"role" is exactly one of: considering, trading in, keeping, other.
"description" is how the car was described — year, make, model, colour.
"notes" is a few words on anything that matters, such as "selling privately"
or "belongs to the customer's in-laws".)PROMPT");
    return text;
}

QStringList VehicleRoster::sections(const QString& of, qsizetype size)
{
    if (size >= TextCharacters::count(of))
        return { of };
    QStringList result;
    QString pending;
    qsizetype pendingLength = 0;
    // A decimal point is not a full stop: "3.5 litres" stays one figure.
    for (const QString& piece : TextCharacters::splitAtStops(of, u".")) {
        const QString sentence = piece.trimmed();
        if (sentence.isEmpty())
            continue;
        const qsizetype length = TextCharacters::count(sentence);
        if (!pending.isEmpty() && pendingLength + length + 2 > size) {
            result.append(pending);
            pending.clear();
            pendingLength = 0;
        }
        pending += sentence + QStringLiteral(". ");
        pendingLength += length + 2;
    }
    if (!pending.trimmed().isEmpty())
        result.append(pending);
    return result;
}

QCoro::Task<std::vector<Vehicle>> VehicleRoster::vehicles(QString in, qsizetype sectionCharacters) const
{
    const std::shared_ptr<const LanguageModel> asked = model;
    std::vector<Vehicle> all;
    for (const QString& section : sections(in, sectionCharacters)) {
        const std::vector<Vehicle> found = co_await vehiclesInSection(asked, section);
        all.insert(all.end(), found.begin(), found.end());
    }
    co_return merged(all);
}

} // namespace kestrove
