#include "pipeline/deal_resolver.h"

#include "notes/spoken_reference.h"

#include <algorithm>

namespace kestrove {

namespace {

constexpr size_t mostCandidates = 3;

bool wasHeard(const std::optional<QString>& heard)
{
    return heard && !heard->isEmpty();
}

// Most recently changed first; a deal never stamped counts as changed in the distant past.
bool newer(const HubSpotDeal& a, const HubSpotDeal& b)
{
    if (!a.lastModified || !b.lastModified)
        return a.lastModified.has_value() && !b.lastModified.has_value();
    return *a.lastModified > *b.lastModified;
}

std::vector<HubSpotDeal> atMostThree(std::vector<HubSpotDeal> deals)
{
    if (deals.size() > mostCandidates)
        deals.erase(deals.begin() + mostCandidates, deals.end());
    return deals;
}

// A deal is the exact hit of a heard code when its name begins with the code.
bool isExactHit(const HubSpotDeal& deal, const QString& code)
{
    return deal.name.toUpper().startsWith(code);
}

bool isAsciiLetterOrDigit(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
}

// Six ASCII letters and digits, at least one a letter.
bool isTypedReference(const QString& text)
{
    return text.size() == SpokenReference::length && std::all_of(text.begin(), text.end(), isAsciiLetterOrDigit)
        && std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); });
}

// Every number character of the text, in order, and how many there are.
std::pair<QString, qsizetype> numberCharacters(const QString& text)
{
    QString digits;
    qsizetype count = 0;
    for (const char32_t code : text.toUcs4()) {
        if (QChar::isNumber(code)) {
            digits += QString::fromUcs4(&code, 1);
            ++count;
        }
    }
    return { digits, count };
}

// The reasons shown to the rep. (Kept out of the coroutines: GCC cannot build string literals
// of that kind inside one.)
QString nothingSpoken()
{
    return QStringLiteral("No deal number or phone number was spoken at the start.");
}

QString notAReference(const QString& text)
{
    return QStringLiteral("%1 isn't a deal reference, deal number or phone number.").arg(text);
}

QString noMatch(const QString& code, const std::optional<QString>& heard)
{
    return wasHeard(heard) ? QStringLiteral("No deal in HubSpot matches %1 — heard \"%2\".").arg(code, *heard)
                           : QStringLiteral("No deal in HubSpot matches %1.").arg(code);
}

QString whichDeal(const std::optional<QString>& heard)
{
    return wasHeard(heard) ? QStringLiteral("Heard \"%1\" — which deal is this?").arg(*heard)
                           : QStringLiteral("Which deal is this?");
}

QString noSuchDeal(const QString& id, const std::optional<QString>& heard)
{
    return wasHeard(heard) ? QStringLiteral("There's no deal %1 in HubSpot — heard \"%2\".").arg(id, *heard)
                           : QStringLiteral("There's no deal %1 in HubSpot.").arg(id);
}

QString rightDeal(const std::optional<QString>& heard)
{
    return wasHeard(heard) ? QStringLiteral("Heard \"%1\" — is this the right deal?").arg(*heard)
                           : QStringLiteral("Is this the right deal?");
}

QString noContact(const QString& phone)
{
    return QStringLiteral("No contact in HubSpot has the number %1.").arg(phone);
}

QString noOpenDeal(const QString& name)
{
    return QStringLiteral("%1 has no open deal in HubSpot.").arg(name);
}

QString matchedByPhone(const QString& name)
{
    return QStringLiteral("Matched %1 by phone number. Is this the right deal?").arg(name);
}

QString severalOpenDeals(const QString& name, size_t count)
{
    return QStringLiteral("%1 has %2 open deals — which one?").arg(name, QString::number(count));
}

} // namespace

DealResolution DealResolution::resolved(HubSpotDeal deal)
{
    return DealResolution { Kind::resolved, std::move(deal), {}, {} };
}

DealResolution DealResolution::needsConfirmation(std::vector<HubSpotDeal> candidates, QString reason)
{
    return DealResolution { Kind::needsConfirmation, std::nullopt, std::move(candidates), std::move(reason) };
}

DealResolution DealResolution::unresolved(QString reason)
{
    return DealResolution { Kind::unresolved, std::nullopt, {}, std::move(reason) };
}

QCoro::Task<DealResolution> DealResolver::resolve(RoutingExtraction extraction) const
{
    return resolving(*this, std::move(extraction));
}

QCoro::Task<DealResolution> DealResolver::resolveTyped(QString text) const
{
    return resolvingTyped(*this, std::move(text));
}

QCoro::Task<DealResolution> DealResolver::resolving(DealResolver self, RoutingExtraction extraction)
{
    if (extraction.dealReference) {
        QStringList candidates = extraction.referenceCandidates;
        if (candidates.isEmpty())
            candidates = QStringList { *extraction.dealReference };
        co_return co_await resolveReference(self, candidates, extraction.confidence, extraction.heard);
    }
    if (extraction.dealID)
        co_return co_await resolveDeal(self, *extraction.dealID, extraction.confidence, extraction.heard);
    if (extraction.phone)
        co_return co_await resolveByPhone(self, *extraction.phone, extraction.confidence);
    co_return DealResolution::unresolved(nothingSpoken());
}

QCoro::Task<DealResolution> DealResolver::resolvingTyped(DealResolver self, QString text)
{
    const QString typed = text.trimmed().toUpper();
    if (isTypedReference(typed)) {
        QStringList candidates;
        candidates << typed;
        co_return co_await resolveReference(self, candidates, 1.0, std::nullopt);
    }

    const std::pair<QString, qsizetype> numbers = numberCharacters(text);
    const QString digits = numbers.first;
    const qsizetype count = numbers.second;
    if (count < 4)
        co_return DealResolution::unresolved(notAReference(text));
    if (count <= 8)
        co_return co_await resolveDeal(self, digits, 1.0, std::nullopt);

    // Nine digits or more may be a long deal number; whatever stops the look-up, it is a phone number.
    bool isDeal = false;
    try {
        co_await self.client.deal(digits);
        isDeal = true;
    } catch (const std::exception&) {
    }
    if (isDeal)
        co_return co_await resolveDeal(self, digits, 1.0, std::nullopt);
    co_return co_await resolveByPhone(self, digits, 1.0);
}

QCoro::Task<DealResolution> DealResolver::resolveReference(
    DealResolver self, QStringList candidates, double confidence, std::optional<QString> heard)
{
    const QString code = candidates.value(0);
    std::vector<HubSpotDeal> found = co_await self.client.dealsMatchingReferences(candidates);
    bool searchedByName = !found.empty();
    if (!searchedByName) {
        found = co_await self.client.dealsWithReferencePrefix(code.left(4));
        if (found.empty())
            found = co_await self.client.dealsWithReferencePrefix(code.left(3));
    }
    if (found.empty())
        co_return DealResolution::unresolved(noMatch(code, heard));

    std::vector<HubSpotDeal> pool;
    std::copy_if(found.begin(), found.end(), std::back_inserter(pool), [](const HubSpotDeal& d) { return !d.isClosed; });
    if (pool.empty())
        pool = found;
    std::stable_sort(pool.begin(), pool.end(), [&](const HubSpotDeal& a, const HubSpotDeal& b) {
        const int left = SpokenReference::similarity(a.reference(), code);
        const int right = SpokenReference::similarity(b.reference(), code);
        if (left != right)
            return left > right;
        return newer(a, b);
    });

    // Only the heard code's own deal is taken unasked: a single open deal found through a
    // misheard-character variant is a neighbour's deal, even when the heard code's deal is closed.
    // Deals found by their first letters alone are never exact hits.
    if (searchedByName && pool.size() == 1 && isExactHit(pool.front(), code) && confidence >= self.confidenceFloor)
        co_return DealResolution::resolved(pool.front());
    co_return DealResolution::needsConfirmation(atMostThree(std::move(pool)), whichDeal(heard));
}

QCoro::Task<DealResolution> DealResolver::resolveDeal(
    DealResolver self, QString id, double confidence, std::optional<QString> heard)
{
    std::optional<HubSpotDeal> deal;
    try {
        deal = co_await self.client.deal(id);
    } catch (const HubSpotError& error) {
        if (error.kind() != HubSpotError::Kind::notFound)
            throw;
    }
    if (!deal)
        co_return DealResolution::unresolved(noSuchDeal(id, heard));
    if (confidence >= self.confidenceFloor)
        co_return DealResolution::resolved(std::move(*deal));
    co_return DealResolution::needsConfirmation({ std::move(*deal) }, rightDeal(heard));
}

QCoro::Task<DealResolution> DealResolver::resolveByPhone(DealResolver self, QString phone, double confidence)
{
    const std::vector<HubSpotContact> contacts = co_await self.client.contactsWithPhone(phone);
    if (contacts.empty())
        co_return DealResolution::unresolved(noContact(phone));

    std::vector<HubSpotDeal> open;
    for (const HubSpotContact& contact : contacts) {
        for (HubSpotDeal& deal : co_await self.client.dealsForContact(contact.id())) {
            if (!deal.isClosed)
                open.push_back(std::move(deal));
        }
    }
    std::stable_sort(open.begin(), open.end(), newer);
    const QString& name = contacts.front().name;
    if (open.empty())
        co_return DealResolution::unresolved(noOpenDeal(name));
    if (open.size() == 1) {
        if (confidence >= self.confidenceFloor)
            co_return DealResolution::resolved(std::move(open.front()));
        co_return DealResolution::needsConfirmation(std::move(open), matchedByPhone(name));
    }
    const size_t count = open.size();
    co_return DealResolution::needsConfirmation(atMostThree(std::move(open)), severalOpenDeals(name, count));
}

} // namespace kestrove
