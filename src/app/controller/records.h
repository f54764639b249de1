#pragma once

// How the core's records reach QML: each through a read-only gadget of its own, a wrapper named
// for the record it holds (DealRecord holds a HubSpotDeal), made from the record and holding a
// copy of it (`record`), so that a wrapper QML hands back to an operation, or on to a model,
// gives the C++ record again. A wrapper's properties are only the fields screens read, in QML's
// types: an optional field is a QVariant that is undefined when it is absent; a date is a
// QDateTime. Only records that a screen model hands to QML, in a list or alone, have one: a deal,
// a waiting customer, an unplaced visit and a value-added loss, which screens show or hand on,
// and the bundles, single products and cover terms the builder's cards hand to the build's edits.
// A screen that needs a field a wrapper does not show yet adds a property here.

#include "boards/vas_watch.h"
#include "deal/drive_away.h"
#include "deal/hubspot_deal.h"
#include "deal/vas_bundle.h"
#include "deal/vas_catalogue.h"
#include "hubspot/waiting_customer.h"
#include "pipeline/queued_session.h"

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace kestrove {

// An optional value as QML sees it: undefined when absent.
template <class T> QVariant optionalValue(const std::optional<T>& value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}

// A list of records as a QVariantList of their wrappers.
template <class Wrapper, class Record> QVariantList recordList(const std::vector<Record>& records)
{
    QVariantList list;
    list.reserve(qsizetype(records.size()));
    for (const Record& record : records)
        list.append(QVariant::fromValue(Wrapper(record)));
    return list;
}

// A list of gadget values (the controller's own value types) as a QVariantList.
template <class Value> QVariantList valueList(const std::vector<Value>& values)
{
    QVariantList list;
    list.reserve(qsizetype(values.size()));
    for (const Value& value : values)
        list.append(QVariant::fromValue(value));
    return list;
}

// An optional record as its wrapper, or undefined.
template <class Wrapper, class Record> QVariant optionalRecord(const std::optional<Record>& record)
{
    return record ? QVariant::fromValue(Wrapper(*record)) : QVariant();
}

// The record held by a wrapper that QML handed back; none when the value is not such a wrapper.
template <class Wrapper> auto recordOf(const QVariant& value) -> decltype(Wrapper().record)
{
    if (!value.canConvert<Wrapper>())
        return {};
    return value.value<Wrapper>().record;
}

// The deal of a candidate row, the car card and a booking row; the rows show its reference and
// stage.
class DealRecord {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(QString reference MEMBER reference CONSTANT)
    Q_PROPERTY(QVariant stage MEMBER stage CONSTANT)

public:
    DealRecord() = default;
    explicit DealRecord(const HubSpotDeal& deal);

    QString reference;
    QVariant stage;
    std::optional<HubSpotDeal> record;
};

// A bundle, a single product or plates, and a cover term, as the builder's cards hand them from
// the builder's model to the build's edits, unread.
class BundleRecord {
    Q_GADGET
    QML_ANONYMOUS

public:
    BundleRecord() = default;
    explicit BundleRecord(const VASBundle& bundle) : record(bundle) { }

    std::optional<VASBundle> record;
};

class OptionRecord {
    Q_GADGET
    QML_ANONYMOUS

public:
    OptionRecord() = default;
    explicit OptionRecord(const VASCatalogue::Option& option) : record(option) { }

    std::optional<VASCatalogue::Option> record;
};

class TermRecord {
    Q_GADGET
    QML_ANONYMOUS

public:
    TermRecord() = default;
    explicit TermRecord(const DriveAway::Term& term) : record(term) { }

    std::optional<DriveAway::Term> record;
};

// A customer waiting on the floor, which the floor list hands to its rows' models unread.
class WaitingCustomerRecord {
    Q_GADGET
    QML_ANONYMOUS

public:
    WaitingCustomerRecord() = default;
    explicit WaitingCustomerRecord(const WaitingCustomer& waiting) : record(waiting) { }

    std::optional<WaitingCustomer> record;
};

// A visit on the unplaced sheet.
class QueuedSessionRecord {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(QUuid id MEMBER id CONSTANT)
    Q_PROPERTY(QDateTime recordedAt MEMBER recordedAt CONSTANT)
    Q_PROPERTY(QString state MEMBER state CONSTANT) // "waiting", "working", "needsConfirmation", "filed", "failed"
    Q_PROPERTY(QVariant detail MEMBER detail CONSTANT)

public:
    QueuedSessionRecord() = default;
    explicit QueuedSessionRecord(const QueuedSession& session);

    QUuid id;
    QDateTime recordedAt;
    QString state;
    QVariant detail;
    std::optional<QueuedSession> record;
};

// A value-added loss on its card, which shows the car's picture; its model reads the rest.
class LossRecord {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(QVariant image MEMBER image CONSTANT)

public:
    LossRecord() = default;
    explicit LossRecord(const VASWatch::Loss& loss);

    QVariant image;
    std::optional<VASWatch::Loss> record;
};

} // namespace kestrove

Q_DECLARE_METATYPE(kestrove::DealRecord)
Q_DECLARE_METATYPE(kestrove::BundleRecord)
Q_DECLARE_METATYPE(kestrove::OptionRecord)
Q_DECLARE_METATYPE(kestrove::TermRecord)
Q_DECLARE_METATYPE(kestrove::WaitingCustomerRecord)
Q_DECLARE_METATYPE(kestrove::QueuedSessionRecord)
Q_DECLARE_METATYPE(kestrove::LossRecord)
