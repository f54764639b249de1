#pragma once

// How the core's records reach QML: each through a read-only gadget of its own, a wrapper named
// for the record it holds (DealRecord holds a HubSpotDeal), made from the record and holding a
// copy of it (`record`), so that a wrapper QML hands back to an operation gives the C++ record
// again. A wrapper's properties are the record's fields in QML's types: an optional field is a
// QVariant that is undefined when it is absent; a date is a QDateTime; a list is a QVariantList of
// wrappers. Only records that a screen model hands to QML, in a list or alone, have one: a deal,
// a waiting customer, an unplaced visit and a value-added loss, which screens show and hand back
// to operations, and the bundles, single products and cover terms the builder's cards hand to
// the build's edits. A screen that needs a field a wrapper does not show yet adds a property here.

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

class DealRecord {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(QString reference MEMBER reference CONSTANT)
    Q_PROPERTY(QVariant customerName MEMBER customerName CONSTANT)
    Q_PROPERTY(QVariant stage MEMBER stage CONSTANT)
    Q_PROPERTY(QVariant amount MEMBER amount CONSTANT)
    Q_PROPERTY(bool isClosed MEMBER isClosed CONSTANT)
    Q_PROPERTY(QVariant vehicle MEMBER vehicle CONSTANT)
    Q_PROPERTY(QVariant imageURL MEMBER imageURL CONSTANT)
    Q_PROPERTY(QVariant listingURL MEMBER listingURL CONSTANT)
    Q_PROPERTY(QVariant ownerID MEMBER ownerID CONSTANT)
    Q_PROPERTY(QVariant siteState MEMBER siteState CONSTANT)
    Q_PROPERTY(bool isInterstate MEMBER isInterstate CONSTANT)
    Q_PROPERTY(QVariant soldAt MEMBER soldAt CONSTANT)
    Q_PROPERTY(QVariant bookingSlot MEMBER bookingSlot CONSTANT)
    Q_PROPERTY(QVariant bookedAt MEMBER bookedAt CONSTANT)
    Q_PROPERTY(QVariant bookedHour MEMBER bookedHour CONSTANT)
    Q_PROPERTY(QVariant testDriveStatus MEMBER testDriveStatus CONSTANT)
    Q_PROPERTY(bool hasArrived MEMBER hasArrived CONSTANT)

public:
    DealRecord() = default;
    explicit DealRecord(const HubSpotDeal& deal);

    QString id;
    QString name;
    QString reference;
    QVariant customerName;
    QVariant stage;
    QVariant amount;
    bool isClosed = false;
    QVariant vehicle; // "year make variant"
    QVariant imageURL;
    QVariant listingURL;
    QVariant ownerID;
    QVariant siteState;
    bool isInterstate = false;
    QVariant soldAt;
    QVariant bookingSlot;
    QVariant bookedAt;
    QVariant bookedHour;
    QVariant testDriveStatus;
    bool hasArrived = false;
    std::optional<HubSpotDeal> record;
};

class BundleRecord {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(QStringList contents MEMBER contents CONSTANT)
    Q_PROPERTY(double price MEMBER price CONSTANT)
    Q_PROPERTY(double separately MEMBER separately CONSTANT)
    Q_PROPERTY(bool recommended MEMBER recommended CONSTANT)
    Q_PROPERTY(double margin MEMBER margin CONSTANT)
    Q_PROPERTY(double saves MEMBER saves CONSTANT)

public:
    BundleRecord() = default;
    explicit BundleRecord(const VASBundle& bundle);

    QString name;
    QStringList contents;
    double price = 0;
    double separately = 0;
    bool recommended = false;
    double margin = 0;
    double saves = 0;
    std::optional<VASBundle> record;
};

class OptionRecord {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString product MEMBER product CONSTANT)
    Q_PROPERTY(QString label MEMBER label CONSTANT)
    Q_PROPERTY(double price MEMBER price CONSTANT)
    Q_PROPERTY(double margin MEMBER margin CONSTANT)

public:
    OptionRecord() = default;
    explicit OptionRecord(const VASCatalogue::Option& option);

    QString id;
    QString product;
    QString label;
    double price = 0;
    double margin = 0;
    std::optional<VASCatalogue::Option> record;
};

class TermRecord {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(QString label MEMBER label CONSTANT)
    Q_PROPERTY(int months MEMBER months CONSTANT)
    Q_PROPERTY(double price MEMBER price CONSTANT)

public:
    TermRecord() = default;
    explicit TermRecord(const DriveAway::Term& term);

    QString label;
    int months = 0;
    double price = 0;
    std::optional<DriveAway::Term> record;
};

class WaitingCustomerRecord {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString reference MEMBER reference CONSTANT)
    Q_PROPERTY(QVariant customer MEMBER customer CONSTANT)
    Q_PROPERTY(QVariant vehicle MEMBER vehicle CONSTANT)
    Q_PROPERTY(QVariant image MEMBER image CONSTANT)
    Q_PROPERTY(QVariant listing MEMBER listing CONSTANT)
    Q_PROPERTY(QDateTime checkedInAt MEMBER checkedInAt CONSTANT)
    Q_PROPERTY(QVariant ownerID MEMBER ownerID CONSTANT)
    Q_PROPERTY(QVariant state MEMBER state CONSTANT)

public:
    WaitingCustomerRecord() = default;
    explicit WaitingCustomerRecord(const WaitingCustomer& waiting);

    QString id;
    QString reference;
    QVariant customer;
    QVariant vehicle;
    QVariant image;
    QVariant listing;
    QDateTime checkedInAt;
    QVariant ownerID;
    QVariant state;
    std::optional<WaitingCustomer> record;
};

class QueuedSessionRecord {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(QUuid id MEMBER id CONSTANT)
    Q_PROPERTY(QDateTime recordedAt MEMBER recordedAt CONSTANT)
    Q_PROPERTY(QVariant typedReference MEMBER typedReference CONSTANT)
    Q_PROPERTY(QVariant dealID MEMBER dealID CONSTANT)
    Q_PROPERTY(QVariant salesAssociate MEMBER salesAssociate CONSTANT)
    Q_PROPERTY(QString state MEMBER state CONSTANT) // "waiting", "working", "needsConfirmation", "filed", "failed"
    Q_PROPERTY(QVariant detail MEMBER detail CONSTANT)
    Q_PROPERTY(int attempts MEMBER attempts CONSTANT)
    Q_PROPERTY(QVariant outcome MEMBER outcome CONSTANT) // the outcome's stored text
    Q_PROPERTY(QVariant builtVehicle MEMBER builtVehicle CONSTANT)

public:
    QueuedSessionRecord() = default;
    explicit QueuedSessionRecord(const QueuedSession& session);

    QUuid id;
    QDateTime recordedAt;
    QVariant typedReference;
    QVariant dealID;
    QVariant salesAssociate;
    QString state;
    QVariant detail;
    int attempts = 0;
    QVariant outcome;
    QVariant builtVehicle;
    std::optional<QueuedSession> record;
};

class LossRecord {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(bool isWholeDeal MEMBER isWholeDeal CONSTANT)
    Q_PROPERTY(QString dealID MEMBER dealID CONSTANT)
    Q_PROPERTY(QString reference MEMBER reference CONSTANT)
    Q_PROPERTY(QVariant customer MEMBER customer CONSTANT)
    Q_PROPERTY(QVariant vehicle MEMBER vehicle CONSTANT)
    Q_PROPERTY(QVariant image MEMBER image CONSTANT)
    Q_PROPERTY(QString product MEMBER product CONSTANT)
    Q_PROPERTY(double price MEMBER price CONSTANT)
    Q_PROPERTY(double margin MEMBER margin CONSTANT)
    Q_PROPERTY(QDateTime noticed MEMBER noticed CONSTANT)
    Q_PROPERTY(QString lost MEMBER lost CONSTANT)
    Q_PROPERTY(QString sold MEMBER sold CONSTANT)

public:
    LossRecord() = default;
    explicit LossRecord(const VASWatch::Loss& loss);

    QString id;
    bool isWholeDeal = false;
    QString dealID;
    QString reference;
    QVariant customer;
    QVariant vehicle;
    QVariant image;
    QString product;
    double price = 0;
    double margin = 0;
    QDateTime noticed;
    QString lost;
    QString sold;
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
