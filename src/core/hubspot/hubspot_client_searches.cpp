// Deal and contact searches: by deal reference, by the first letters of one, by phone number, and
// the deals of a contact and the contacts of a deal.

#include "hubspot/crm_answer.h"
#include "hubspot/hubspot_client.h"

#include <QJsonArray>
#include <QSet>
#include <QTextBoundaryFinder>

namespace kestrove {
namespace {

// Each reference takes a filter group of its own, and the CRM's search accepts at most five
// groups. Twelve references therefore go out as batches of 5, 5 and 2.
constexpr int referencesPerSearch = 5;

// {"filters": [property CONTAINS_TOKEN value]}: one group of a search, ORed with the others.
QJsonObject tokenGroup(const QString& property, const QString& value)
{
    const QJsonObject filter { { "propertyName", property }, { "operator", "CONTAINS_TOKEN" }, { "value", value } };
    return { { "filters", QJsonArray { filter } } };
}

// No sorts and no cursor: the first page in the CRM's own order.
QJsonObject search(const QJsonArray& groups, const QStringList& properties, int limit)
{
    return { { "filterGroups", groups }, { "properties", QJsonArray::fromStringList(properties) }, { "limit", limit } };
}

// A deal matches when its name holds any one of the values, since each sits in its own group.
// Callers add the trailing `*` themselves; without it only whole tokens would match.
QJsonObject dealNameSearch(const QStringList& values, int limit)
{
    QJsonArray groups;
    for (const QString& value : values)
        groups.append(tokenGroup(QStringLiteral("dealname"), value));
    return search(groups, HubSpotClient::dealProperties(), limit);
}

// The leading `*` lets the tail match whatever stands before it in the stored number, such as a
// country code. One group per property means a hit in any of the four is enough. The properties
// asked for are the ones contactOf reads, so a new field there must be added here too.
QJsonObject phoneSearch(const QString& tail)
{
    QJsonArray groups;
    for (const char* property :
        { "phone", "mobilephone", "hs_searchable_calculated_phone_number", "hs_searchable_calculated_mobile_number" })
        groups.append(tokenGroup(QLatin1String(property), QStringLiteral("*") + tail));
    return search(groups, { "firstname", "lastname", "phone", "mobilephone" }, 20);
}

// Gives nullopt for a result without an id, which contactsWithPhone then leaves out.
std::optional<HubSpotContact> contactOf(const QJsonObject& result)
{
    const std::optional<QString> id = CrmAnswer::text(result, QStringLiteral("id"));
    if (!id)
        return std::nullopt;
    const QJsonObject properties = result.value(QLatin1String("properties")).toObject();
    // A missing first or last name is skipped before joining, so a lone name gets no stray space.
    QStringList parts;
    for (const char* part : { "firstname", "lastname" }) {
        if (const std::optional<QString> value = CrmAnswer::text(properties, QLatin1String(part)))
            parts.append(*value);
    }
    QString name = parts.join(u' ');
    // With neither name present the id stands in: id 51 shows as "Contact 51".
    if (name.isEmpty())
        name = QStringLiteral("Contact ") + *id;
    // The mobile number is used only when there is no main one.
    std::optional<QString> phone = CrmAnswer::text(properties, QStringLiteral("phone"));
    if (!phone)
        phone = CrmAnswer::text(properties, QStringLiteral("mobilephone"));
    return HubSpotContact(*id, name, phone);
}

// The numeric characters of a text (any script's digits and other number characters), in order.
QStringList numerals(const QString& text)
{
    QStringList kept;
    // Going through UCS-4 keeps a character outside the 16-bit range whole. Each numeral is its
    // own list entry, so sizes and offsets in the list count characters, not UTF-16 units.
    for (const char32_t code : text.toUcs4()) {
        if (QChar::isNumber(code))
            kept.append(QString::fromUcs4(&code, 1));
    }
    return kept;
}

// Counts characters as a reader sees them: a letter followed by a combining accent is one. The
// finder starts at 0 and each step lands on the end of a grapheme, so an empty text counts 0.
qsizetype graphemes(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() >= 0)
        ++count;
    return count;
}

} // namespace

// Sends the batches one after another and gathers the deals in the order they are first found. An
// error in any batch leaves as an exception, and the deals gathered so far go with it.
QCoro::Task<std::vector<HubSpotDeal>> HubSpotClient::dealsMatchingReferences(QStringList references) const
{
    // A coroutine holds only a pointer to its object, so the client is copied into the frame to
    // stay alive across the awaits in the loop.
    const HubSpotClient self = *this;
    std::vector<HubSpotDeal> taken;
    QSet<QString> seen;
    for (qsizetype first = 0; first < references.size(); first += referencesPerSearch) {
        QStringList values;
        // mid stops at the end of the list, so the last batch may be shorter.
        for (const QString& reference : references.mid(first, referencesPerSearch))
            values.append(reference + u'*');
        const QJsonObject body = dealNameSearch(values, 20);
        const QJsonObject answer = co_await self.sendJson(QByteArrayLiteral("POST"), dealSearch, body);
        for (HubSpotDeal& deal : CrmAnswer::deals(answer)) {
            // One deal can match references in different batches; only its first appearance is
            // kept.
            if (!seen.contains(deal.id())) {
                // The id has to be recorded before the deal is moved from.
                seen.insert(deal.id());
                taken.push_back(std::move(deal));
            }
        }
    }
    co_return taken;
}

QCoro::Task<std::vector<HubSpotDeal>> HubSpotClient::dealsWithReferencePrefix(QString prefix) const
{
    // Under three characters the search would be too broad, so it is answered empty without a
    // request: "AB" sends nothing, "AB1" searches for "AB1*".
    if (graphemes(prefix) < 3)
        co_return {};
    const QStringList values { prefix + u'*' };
    const QJsonObject body = dealNameSearch(values, 50);
    co_return CrmAnswer::deals(co_await sendJson(QByteArrayLiteral("POST"), dealSearch, body));
}

// Compares by trailing digits, so spacing and punctuation in `phone` do not matter. "+61 400 000
// 123" has 11 numerals and "0400 000 123" has 10, and both search for "*400000123".
QCoro::Task<std::vector<HubSpotContact>> HubSpotClient::contactsWithPhone(QString phone) const
{
    const QStringList kept = numerals(phone);
    // Fewer than seven numerals give an empty list without a request. Seven or eight are used
    // whole, because the tail takes at most nine.
    if (kept.size() < 7)
        co_return {};
    // A number kept with the country code 61 and one with a leading 0 share their last nine digits.
    const QString tail = kept.mid(kept.size() - std::min<qsizetype>(9, kept.size())).join(QString());
    const QJsonObject body = phoneSearch(tail);
    const QJsonObject answer = co_await sendJson(QByteArrayLiteral("POST"), contactSearch, body);
    std::vector<HubSpotContact> contacts;
    for (const QJsonObject& result : CrmAnswer::results(answer)) {
        if (std::optional<HubSpotContact> contact = contactOf(result))
            contacts.push_back(std::move(*contact));
    }
    co_return contacts;
}

// Reads the deals one at a time, in the order the ids came. Only the single reads are guarded: a
// failure to list the ids still reaches the caller.
QCoro::Task<std::vector<HubSpotDeal>> HubSpotClient::dealsForContact(QString contactID) const
{
    // Copied because the client is used again after each suspension.
    const HubSpotClient self = *this;
    std::vector<HubSpotDeal> deals;
    for (const QString& id : co_await self.dealsOfContact(contactID)) {
        // A deal that cannot be read (deleted, a CRM error, the network) is left out.
        try {
            deals.push_back(co_await self.deal(id));
        } catch (const HubSpotError&) {
        }
    }
    co_return deals;
}

// Yields ids alone, which is why dealsForContact needs a further request for each deal.
QCoro::Task<QStringList> HubSpotClient::dealsOfContact(QString contactID) const
{
    const QString path = QStringLiteral("crm/v4/objects/contacts/%1/associations/deals")
                             .arg(segment(contactID, QStringLiteral("Contact")));
    co_return CrmAnswer::associatedIds(co_await get(path));
}

// Lets errors through; checkIn is the caller that decides to carry on without the contacts.
QCoro::Task<QStringList> HubSpotClient::contactsOnDeal(QString dealID) const
{
    const QString path
        = QStringLiteral("crm/v4/objects/deals/%1/associations/contacts").arg(segment(dealID, QStringLiteral("Deal")));
    const QJsonObject answer = co_await get(path);
    co_return CrmAnswer::associatedIds(answer);
}

} // namespace kestrove
