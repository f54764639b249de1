/*
 * Serves CRM requests from maps held in one mutex-guarded state, which the constructor's handlers
 * share with the put and read methods. A search goes through searchOver(), which tests each record
 * with passes(), sorts with compare() and cuts one page. Reads and updates look records up by id,
 * and associations come from two mirrored multimaps. Notes and files live outside this state:
 * notesOn() and storedFiles() filter what the base class has stored.
 */
#include "demo_crm.h"

#include "hubspot/hubspot_client.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>
#include <QMutex>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace kestrove::stage {

using fakes::Answer;
using fakes::RecordedRequest;

// Each handler copies the shared pointer to this, so the maps outlive `state_` for as long as a
// handler exists. Each access takes `lock` first; it isn't recursive, so a handler must not call a
// public method that locks.
struct DemoCrm::State {
    mutable QMutex lock;
    QMap<QString, QJsonObject> deals; // id → properties
    QMap<QString, QJsonObject> contacts;
    // These two mirror each other and are filled together by associate(); changing one alone would
    // make the deal's and the contact's answers disagree.
    QMultiMap<QString, QString> contactsOfDeal;
    QMultiMap<QString, QString> dealsOfContact;
    QList<QJsonObject> owners;
    QList<QPair<QString, QString>> stages;
};

namespace {

// Brings JSON values to the text form the comparisons use: 48990.0 gives "48990", 38.5 gives
// "38.500000". Null, arrays and objects give an empty string, which passes() takes for a missing
// property.
QString text(const QJsonValue& value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return QString::number(value.toDouble(), 'f', std::floor(value.toDouble()) == value.toDouble() ? 0 : 6);
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return {};
}

// A property or filter value as a number: a date as epoch milliseconds, or a plain number.
std::optional<double> number(const QString& value)
{
    bool ok = false;
    const double plain = value.toDouble(&ok);
    if (ok)
        return plain;
    if (const std::optional<QDateTime> date = HubSpotClient::date(value))
        return double(date->toMSecsSinceEpoch());
    return std::nullopt;
}

// Below zero, zero or above zero, as numbers when both read as numbers, else as texts.
int compare(const QString& property, const QString& value)
{
    // Read as numbers, "9" is less than "10" and "5" equals "5.0"; as texts neither would hold. If
    // just one side is a number, both are compared as texts, ignoring case.
    const std::optional<double> a = number(property);
    const std::optional<double> b = number(value);
    if (a && b)
        return *a < *b ? -1 : (*a > *b ? 1 : 0);
    return QString::compare(property, value, Qt::CaseInsensitive);
}

// A token pattern with "*" as any run of characters, matched against each word of the text.
bool containsToken(const QString& property, const QString& pattern)
{
    // escape() turns "*" into "\*", which the replacement turns into ".*"; other special
    // characters stay literal. Anchoring makes the pattern cover a whole word: "smi*" matches
    // "Smith", "smi" does not.
    const QRegularExpression wanted(
        QRegularExpression::anchoredPattern(QRegularExpression::escape(pattern).replace(QStringLiteral("\\*"), QStringLiteral(".*"))),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression separators(QStringLiteral("[^\\w+]+"), QRegularExpression::UseUnicodePropertiesOption);
    // A leading "*" is tried on the undivided text too: "*-smith" matches "Ngata-Smith", though
    // the split below drops the hyphen and no single word would match.
    if (pattern.startsWith(u'*') && wanted.match(property).hasMatch())
        return true;
    for (const QString& word : property.split(separators, Qt::SkipEmptyParts)) {
        if (wanted.match(word).hasMatch())
            return true;
    }
    return false;
}

QJsonObject record(const QString& id, const QJsonObject& properties)
{
    return QJsonObject { { "id", id }, { "properties", properties } };
}

QJsonObject searchOver(const QMap<QString, QJsonObject>& records, const QJsonObject& body)
{
    const QJsonArray groups = body.value("filterGroups").toArray();
    std::vector<std::pair<QString, QJsonObject>> found;
    for (auto it = records.begin(); it != records.end(); ++it) {
        // Without groups each record is kept. A group without filters keeps each record too, since
        // all_of is true of an empty list.
        bool kept = groups.isEmpty();
        for (const QJsonValue& group : groups) {
            const QJsonArray filters = group.toObject().value("filters").toArray();
            if (std::all_of(filters.begin(), filters.end(),
                    [&](const QJsonValue& filter) { return DemoCrm::passes(it.value(), filter.toObject()); })) {
                kept = true;
                break;
            }
        }
        if (kept)
            found.emplace_back(it.key(), it.value());
    }
    const QJsonArray sorts = body.value("sorts").toArray();
    if (!sorts.isEmpty()) {
        // The first sort that tells two records apart decides. Being stable, the sort leaves ties
        // in the map's order, by id as text, so pages requested one after another continue the
        // same sequence.
        std::stable_sort(found.begin(), found.end(), [&](const auto& a, const auto& b) {
            for (const QJsonValue& sort : sorts) {
                const QString property = sort.toObject().value("propertyName").toString();
                const int order = compare(text(a.second.value(property)), text(b.second.value(property)));
                if (order != 0)
                    return sort.toObject().value("direction").toString() == u"DESCENDING" ? order > 0 : order < 0;
            }
            return false;
        });
    }
    // A missing limit means 10, and others are brought into 1 to 200, so the offset of the next
    // page always moves forward.
    const int limit = std::clamp(body.value("limit").toInt(10), 1, 200);
    const int after = text(body.value("after")).toInt();
    QJsonArray results;
    for (int i = after; i < int(found.size()) && i < after + limit; ++i)
        results.append(record(found[size_t(i)].first, found[size_t(i)].second));
    QJsonObject answer { { "results", results }, { "total", int(found.size()) } };
    // With 25 matches, limit 10 and after 10, the page holds offsets 10 to 19 and next is "20". At
    // 20 the sum 30 is past the end, so no paging is sent and the caller can stop.
    if (after + limit < int(found.size()))
        answer.insert("paging", QJsonObject { { "next", QJsonObject { { "after", QString::number(after + limit) } } } });
    return answer;
}

// Finds an id by its place from the end of the path: with fromEnd 2, a path ending in "7001/x/y"
// gives "7001". Too few segments give an empty string, as value() checks the range.
QString lastSegment(const RecordedRequest& request, int fromEnd = 0)
{
    const QStringList parts = request.path.split(u'/', Qt::SkipEmptyParts);
    return parts.value(parts.size() - 1 - fromEnd);
}

QString nowText()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

} // namespace

// The order of the tests matters: operators with their own answer for a missing property come
// before the `!has` return, and those after it fail on one. So NEQ and NOT_IN pass a record
// without the property, but NOT_CONTAINS_TOKEN does not. An unknown operator passes nothing.
bool DemoCrm::passes(const QJsonObject& properties, const QJsonObject& filter)
{
    const QString op = filter.value("operator").toString();
    const QString property = text(properties.value(filter.value("propertyName").toString()));
    const QString value = text(filter.value("value"));
    const bool has = !property.isEmpty();
    if (op == u"HAS_PROPERTY")
        return has;
    if (op == u"NOT_HAS_PROPERTY")
        return !has;
    if (op == u"IN" || op == u"NOT_IN") {
        bool in = false;
        for (const QJsonValue& each : filter.value("values").toArray())
            in = in || (has && compare(property, text(each)) == 0);
        return op == u"IN" ? in : !in;
    }
    if (op == u"NEQ")
        return !has || compare(property, value) != 0;
    if (!has)
        return false;
    if (op == u"EQ")
        return compare(property, value) == 0;
    if (op == u"GT")
        return compare(property, value) > 0;
    if (op == u"GTE")
        return compare(property, value) >= 0;
    if (op == u"LT")
        return compare(property, value) < 0;
    if (op == u"LTE")
        return compare(property, value) <= 0;
    if (op == u"BETWEEN")
        return compare(property, value) >= 0 && compare(property, text(filter.value("highValue"))) <= 0;
    if (op == u"CONTAINS_TOKEN")
        return containsToken(property, value);
    if (op == u"NOT_CONTAINS_TOKEN")
        return !containsToken(property, value);
    return false;
}

DemoCrm::DemoCrm() : state_(std::make_shared<State>())
{
    const std::shared_ptr<State> state = state_;
    const auto notFound = [](const QString& what) { return error(404, what + QStringLiteral(" not found.")); };

    handle("POST", dealSearch, [state](const RecordedRequest& request) {
        QMutexLocker locker(&state->lock);
        return Answer::json(searchOver(state->deals, request.json()));
    });
    handle("POST", contactSearch, [state](const RecordedRequest& request) {
        QMutexLocker locker(&state->lock);
        return Answer::json(searchOver(state->contacts, request.json()));
    });
    handle("POST", dealBatchRead, [state](const RecordedRequest& request) {
        QMutexLocker locker(&state->lock);
        QJsonArray results;
        // Unknown ids are left out without an error, so a caller must match results by id, not by
        // position.
        for (const QJsonValue& input : request.json().value("inputs").toArray()) {
            const QString id = input.toObject().value("id").toString();
            if (state->deals.contains(id))
                results.append(record(id, state->deals.value(id)));
        }
        return Answer::json(QJsonObject { { "status", "COMPLETE" }, { "results", results } });
    });
    // `isDeal = isDeal` copies the structured binding, which a C++17 lambda can't capture by name.
    for (const auto& [pattern, isDeal] : { std::pair { deal, true }, { contact, false } }) {
        handle("GET", pattern, [state, notFound, isDeal = isDeal](const RecordedRequest& request) {
            QMutexLocker locker(&state->lock);
            const QMap<QString, QJsonObject>& records = isDeal ? state->deals : state->contacts;
            const QString id = lastSegment(request);
            if (!records.contains(id))
                return notFound(QStringLiteral("Object"));
            return Answer::json(record(id, records.value(id)));
        });
        handle("PATCH", pattern, [state, notFound, isDeal = isDeal](const RecordedRequest& request) {
            QMutexLocker locker(&state->lock);
            QMap<QString, QJsonObject>& records = isDeal ? state->deals : state->contacts;
            const QString id = lastSegment(request);
            if (!records.contains(id))
                return notFound(QStringLiteral("Object"));
            QJsonObject properties = records.value(id);
            const QJsonObject changes = request.json().value("properties").toObject();
            for (auto it = changes.begin(); it != changes.end(); ++it)
                properties.insert(it.key(), it.value());
            // Stamped after the merge, so the time of the update wins over one sent in the
            // request. Properties the request doesn't name stay as they were.
            properties.insert("hs_lastmodifieddate", nowText());
            records.insert(id, properties);
            return Answer::json(record(id, properties));
        });
    }
    handle("GET", dealsOfContact, [state](const RecordedRequest& request) {
        QMutexLocker locker(&state->lock);
        QJsonArray ids;
        for (const QString& id : state->dealsOfContact.values(lastSegment(request, 2)))
            ids.append(id);
        return associations(ids);
    });
    handle("GET", contactsOfDeal, [state](const RecordedRequest& request) {
        QMutexLocker locker(&state->lock);
        QJsonArray ids;
        for (const QString& id : state->contactsOfDeal.values(lastSegment(request, 2)))
            ids.append(id);
        return associations(ids);
    });
    handle("GET", owners, [state](const RecordedRequest&) {
        QMutexLocker locker(&state->lock);
        QJsonArray results;
        for (const QJsonObject& owner : state->owners)
            results.append(owner);
        return Answer::json(QJsonObject { { "results", results } });
    });
    handle("GET", owner, [state, notFound](const RecordedRequest& request) {
        QMutexLocker locker(&state->lock);
        const QString id = lastSegment(request);
        for (const QJsonObject& owner : state->owners) {
            if (owner.value("id").toString() == id)
                return Answer::json(owner);
        }
        return notFound(QStringLiteral("Owner"));
    });
    handle("GET", pipelines, [state](const RecordedRequest&) {
        QMutexLocker locker(&state->lock);
        QJsonArray stages;
        int order = 0;
        for (const auto& [id, label] : state->stages) {
            stages.append(QJsonObject { { "id", id }, { "label", label }, { "displayOrder", order++ },
                { "metadata", QJsonObject { { "isClosed", "false" } } } });
        }
        const QJsonObject pipeline { { "id", "default" }, { "label", "Sales Pipeline" }, { "stages", stages } };
        return Answer::json(QJsonObject { { "results", QJsonArray { pipeline } } });
    });
}

DemoCrm::~DemoCrm() = default;

// Replaces the whole record of that id, where the update handler merges. A modification time given
// by the caller is kept, so a deal can be seeded as last changed days ago.
void DemoCrm::putDeal(const QString& id, const QJsonObject& properties)
{
    QMutexLocker locker(&state_->lock);
    QJsonObject stored = properties;
    if (!stored.contains("hs_lastmodifieddate"))
        stored.insert("hs_lastmodifieddate", nowText());
    state_->deals.insert(id, stored);
}

void DemoCrm::putContact(const QString& id, const QJsonObject& properties)
{
    QMutexLocker locker(&state_->lock);
    state_->contacts.insert(id, properties);
}

// Neither id is checked, and the multimaps keep duplicates, so a pair associated twice is answered
// twice.
void DemoCrm::associate(const QString& dealID, const QString& contactID)
{
    QMutexLocker locker(&state_->lock);
    state_->contactsOfDeal.insert(dealID, contactID);
    state_->dealsOfContact.insert(contactID, dealID);
}

// An id put twice is listed twice, and the lookup by id gives the first.
void DemoCrm::putOwner(const QJsonObject& owner)
{
    QMutexLocker locker(&state_->lock);
    state_->owners.append(owner);
}

void DemoCrm::setStages(const QList<QPair<QString, QString>>& stages)
{
    QMutexLocker locker(&state_->lock);
    state_->stages = stages;
}

// The copy is taken under the lock, so the caller can keep it while updates go on.
std::optional<QJsonObject> DemoCrm::dealProperties(const QString& id) const
{
    QMutexLocker locker(&state_->lock);
    if (!state_->deals.contains(id))
        return std::nullopt;
    return state_->deals.value(id);
}

std::vector<DemoCrm::Note> DemoCrm::notesOn(const QString& dealID) const
{
    std::vector<Note> found;
    // The loop variable hides the inherited stored() only inside the body; the range expression
    // still calls the method.
    for (const Stored& stored : stored()) {
        if (stored.kind == QLatin1String("note") && stored.deals.contains(dealID))
            found.push_back({ stored.id, stored.properties, stored.deals });
    }
    return found;
}

std::vector<DemoCrm::File> DemoCrm::storedFiles() const
{
    std::vector<File> found;
    for (const Stored& stored : stored()) {
        if (stored.kind == QLatin1String("file"))
            found.push_back({ stored.id, stored.name, stored.folder, stored.bytes });
    }
    return found;
}

} // namespace kestrove::stage
