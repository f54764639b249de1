/*
 * Converts a CRM deal and its vehicle to and from stored JSON, and works out small facts from the
 * deal's text. fromJson hands some values to the constructor and assigns the rest to the public
 * fields; toJson writes the same keys back, so the two must change together. The other methods
 * compute their answers from the current fields at each call and keep nothing, so an edited name
 * or slot shows at once. For a deal without a booked time, bookedHour falls back on slotHour,
 * which reads the hour out of free text.
 */
#include "deal/hubspot_deal.h"

#include "deal/crm_property_readers.h"
#include "support/stored_json.h"

#include <QRegularExpression>

namespace kestrove {
namespace {

using StoredJson::optional;
using StoredJson::put;
using StoredJson::required;

// The hour a free-text slot starts at: "10:00 am - 10:30 am" -> 10, "2pm-3pm" -> 14, "0930 - 1000" -> 9,
// "Sat, 14 Jun: 2:00 pm - 2:30 pm" -> 14. Only the start time's own am or pm counts.
std::optional<int> slotHour(const QString& slot)
{
    // Lower case first, so that the searches for "am", "pm" and " to " below also match "PM" or "
    // TO ".
    QString s = slot.toLower();
    if (s.contains(QLatin1Char(','))) {
        // A dated slot: the time follows the first colon.
        QStringList pieces = s.split(QLatin1Char(':'), Qt::SkipEmptyParts);
        // Dropping the date piece leaves the time's own colons to be put back by the join: "sat,
        // 14 jun: 2:00 pm - 2:30 pm" becomes " 2:00 pm - 2:30 pm".
        if (!pieces.isEmpty())
            pieces.removeFirst();
        const QString rest = pieces.join(QLatin1Char(':'));
        // With a comma but no colon nothing is left here, and the slot text stays whole.
        if (!rest.isEmpty())
            s = rest;
    }
    // Other range marks become hyphens so that one split finds the start: "10 to 11" turns into
    // "10-11", and the first part is "10".
    s.replace(QStringLiteral(" to "), QStringLiteral("-")).replace(QLatin1Char('_'), QLatin1Char('-'));
    static const QRegularExpression dashes(QStringLiteral("[-\u2013]"));
    const QStringList parts = s.split(dashes, Qt::SkipEmptyParts);
    const QString start = CrmProperties::trimmedBlanks(parts.isEmpty() ? QString() : parts.first());

    // The leading numerals; numerals of other scripts stop it being read as a decimal number.
    QString run;
    bool decimal = true;
    for (const char32_t point : start.toUcs4()) {
        if (!QChar::isNumber(point))
            break;
        decimal = decimal && point >= U'0' && point <= U'9';
        run.append(QString::fromUcs4(&point, 1));
    }
    bool ok = false;
    // An empty run, or one holding a numeral other than 0 to 9, leaves ok false and so gives no
    // hour.
    qlonglong value = decimal ? run.toLongLong(&ok) : 0;
    if (!ok)
        return std::nullopt;
    if (run.size() == 4)
        value = run.left(2).toLongLong(); // "0930", "1330"
    // Checked after the four-digit cut, so "1330" passes as 13 while a start of "45" gives no
    // hour.
    if (value < 0 || value > 23)
        return std::nullopt;
    // Noon is already 12, so only smaller hours move: 2 pm becomes 14 and 12 pm stays 12.
    if (value < 12 && start.contains(QStringLiteral("pm")))
        value += 12;
    // 12 am is midnight: "12:15 am" gives hour 0.
    if (start.contains(QStringLiteral("am")) && value == 12)
        return 0;
    return static_cast<int>(value);
}

} // namespace

HubSpotDeal::Vehicle::Vehicle(std::optional<QString> make, std::optional<QString> variant, std::optional<QString> year,
    std::optional<QUrl> imageURL, std::optional<QUrl> listingURL, std::optional<QString> hub,
    std::optional<QString> address)
    : make(std::move(make)), variant(std::move(variant)), year(std::move(year)), imageURL(std::move(imageURL)),
      listingURL(std::move(listingURL)), hub(std::move(hub)), address(std::move(address))
{
}

std::optional<QString> HubSpotDeal::Vehicle::description() const
{
    QStringList words;
    // Pointers to the fields fix the word order without copying them. An empty string counts as
    // absent, so a year of 2019, no make and a variant of "Hilux" give "2019 Hilux" with no double
    // space.
    for (const auto* part : { &year, &make, &variant }) {
        if (*part && !(*part)->isEmpty())
            words << **part;
    }
    if (words.isEmpty())
        return std::nullopt;
    return words.join(QLatin1Char(' '));
}

HubSpotDeal::Vehicle HubSpotDeal::Vehicle::fromJson(const QJsonObject& object)
{
    return Vehicle(optional<QString>(object, "make"), optional<QString>(object, "variant"),
        optional<QString>(object, "year"), optional<QUrl>(object, "imageURL"), optional<QUrl>(object, "listingURL"),
        optional<QString>(object, "hub"), optional<QString>(object, "address"));
}

QJsonObject HubSpotDeal::Vehicle::toJson() const
{
    QJsonObject object;
    put(object, "make", make);
    put(object, "variant", variant);
    put(object, "year", year);
    put(object, "imageURL", imageURL);
    put(object, "listingURL", listingURL);
    put(object, "hub", hub);
    put(object, "address", address);
    return object;
}

// Fields without a parameter here, such as ownerID and bookedAt, start at their defaults in the
// class; fromJson fills them afterwards.
HubSpotDeal::HubSpotDeal(QString id, QString name, std::optional<QString> stage, std::optional<QString> amount,
    bool isClosed, std::optional<QDateTime> lastModified, std::optional<Vehicle> vehicle,
    std::optional<QString> appointmentID)
    : name(std::move(name)), stage(std::move(stage)), amount(std::move(amount)), isClosed(isClosed),
      lastModified(std::move(lastModified)), vehicle(std::move(vehicle)), appointmentID(std::move(appointmentID)),
      id_(std::move(id))
{
}

std::optional<QString> HubSpotDeal::customerName() const
{
    // The spaces are part of the separator, so a hyphen inside a word does not split the name.
    // Only the first separator counts: "K12 - Ann - Lee" gives "Ann - Lee".
    const QString separator = QStringLiteral(" - ");
    const qsizetype at = name.indexOf(separator);
    if (at < 0)
        return std::nullopt;
    QString customer = CrmProperties::trimmedBlanks(name.mid(at + separator.size()));
    if (customer.isEmpty())
        return std::nullopt;
    return customer;
}

QString HubSpotDeal::reference() const
{
    // Empty parts are skipped, so leading spaces do not produce an empty reference: "  k12 - Ann"
    // gives "K12".
    const QStringList words = name.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return words.isEmpty() ? QString() : words.first().toUpper();
}

std::optional<int> HubSpotDeal::bookedHour() const
{
    // The booked time wins over the slot text and is converted to local time first. An hour from
    // the slot text is taken as written, with no conversion.
    if (bookedAt)
        return bookedAt->toLocalTime().time().hour();
    if (!bookingSlot)
        return std::nullopt;
    return slotHour(*bookingSlot);
}

bool HubSpotDeal::hasArrived() const
{
    if (!testDriveStatus)
        return false;
    const QString status = testDriveStatus->toLower();
    // Matching on parts of words covers several forms: "conduct" finds "Conducted" and "complete"
    // finds "Completed".
    for (const char* word : { "checked", "conduct", "done", "complete" }) {
        if (status.contains(QLatin1String(word)))
            return true;
    }
    return false;
}

HubSpotDeal HubSpotDeal::fromJson(const QJsonObject& object)
{
    HubSpotDeal deal(required<QString>(object, "id"), required<QString>(object, "name"),
        optional<QString>(object, "stage"), optional<QString>(object, "amount"), required<bool>(object, "isClosed"),
        optional<QDateTime>(object, "lastModified"), optional<Vehicle>(object, "vehicle"),
        optional<QString>(object, "appointmentID"));
    // A field added to the class needs a line here and one in toJson under the same key. Equality
    // compares every field, so a forgotten one makes a reloaded deal differ from the stored one.
    deal.ownerID = optional<QString>(object, "ownerID");
    deal.siteState = optional<QString>(object, "siteState");
    deal.isInterstate = required<bool>(object, "isInterstate");
    deal.soldAt = optional<QDateTime>(object, "soldAt");
    deal.bookingSlot = optional<QString>(object, "bookingSlot");
    deal.bookedAt = optional<QDateTime>(object, "bookedAt");
    deal.testDriveStatus = optional<QString>(object, "testDriveStatus");
    deal.extras = required<DealExtras>(object, "extras");
    deal.driveAway = required<DriveAway>(object, "driveAway");
    return deal;
}

QJsonObject HubSpotDeal::toJson() const
{
    QJsonObject object;
    put(object, "id", id_);
    put(object, "name", name);
    put(object, "stage", stage);
    put(object, "amount", amount);
    put(object, "isClosed", isClosed);
    put(object, "lastModified", lastModified);
    put(object, "vehicle", vehicle);
    put(object, "appointmentID", appointmentID);
    put(object, "ownerID", ownerID);
    put(object, "siteState", siteState);
    put(object, "isInterstate", isInterstate);
    put(object, "soldAt", soldAt);
    put(object, "bookingSlot", bookingSlot);
    put(object, "bookedAt", bookedAt);
    put(object, "testDriveStatus", testDriveStatus);
    put(object, "extras", extras);
    put(object, "driveAway", driveAway);
    return object;
}

} // namespace kestrove
