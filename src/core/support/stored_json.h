#pragma once

// Reading and writing the system's own stored records. The rules every stored record follows:
// a required key must be present with the right type; an optional key may be missing or null;
// a value of the wrong type fails the whole record; absent optionals are left out when writing;
// unknown keys are ignored.

#include "support/error.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <concepts>
#include <optional>
#include <vector>

namespace kestrove::StoredJson {

// A stored record that cannot be read as its type.
class FormatError : public Error {
public:
    explicit FormatError(const QString& detail) : Error(detail) { }
};

// A record type with its own stored form: `static T fromJson(const QJsonObject&)` (throwing
// FormatError) and `QJsonObject toJson() const`.
template <class T>
concept Record = requires(const T& value, const QJsonObject& object)
{
    {
        T::fromJson(object)
        } -> std::same_as<T>;
    {
        value.toJson()
        } -> std::same_as<QJsonObject>;
};

// Dates are stored as seconds since 2001-01-01 00:00 UTC, to the millisecond.
double storedSeconds(const QDateTime& date);
std::optional<QDateTime> dateFromStoredSeconds(double seconds); // none when not finite or out of range

// Decoders from one JSON value; `key` only names the value in the error text.
template <class T> struct Codec;

template <> struct Codec<QString> {
    static QString decode(const QJsonValue& value, const QString& key);
    static QJsonValue encode(const QString& value) { return value; }
};
template <> struct Codec<bool> {
    static bool decode(const QJsonValue& value, const QString& key);
    static QJsonValue encode(bool value) { return value; }
};
template <> struct Codec<double> {
    static double decode(const QJsonValue& value, const QString& key);
    static QJsonValue encode(double value) { return value; }
};
template <> struct Codec<int> {
    static int decode(const QJsonValue& value, const QString& key);
    static QJsonValue encode(int value) { return value; }
};
template <> struct Codec<qint64> {
    static qint64 decode(const QJsonValue& value, const QString& key);
    static QJsonValue encode(qint64 value) { return static_cast<double>(value); }
};
template <> struct Codec<QDateTime> {
    static QDateTime decode(const QJsonValue& value, const QString& key);
    static QJsonValue encode(const QDateTime& value) { return storedSeconds(value); }
};
template <> struct Codec<QJsonObject> {
    static QJsonObject decode(const QJsonValue& value, const QString& key);
    static QJsonValue encode(const QJsonObject& value) { return value; }
};
template <> struct Codec<QStringList> {
    static QStringList decode(const QJsonValue& value, const QString& key);
    static QJsonValue encode(const QStringList& value) { return QJsonArray::fromStringList(value); }
};
// Web addresses are stored as their text.
template <> struct Codec<QUrl> {
    static QUrl decode(const QJsonValue& value, const QString& key);
    static QJsonValue encode(const QUrl& value) { return value.toString(QUrl::FullyEncoded); }
};
// Identifiers are stored in the canonical 8-4-4-4-12 form, upper case; read in either case, and in
// that form only (QUuid itself takes braces and other shapes too).
template <> struct Codec<QUuid> {
    static QUuid decode(const QJsonValue& value, const QString& key);
    static QJsonValue encode(const QUuid& value) { return value.toString(QUuid::WithoutBraces).toUpper(); }
};
template <Record T> struct Codec<T> {
    static T decode(const QJsonValue& value, const QString& key)
    {
        if (!value.isObject())
            throw FormatError(QStringLiteral("\"%1\" is not an object").arg(key));
        return T::fromJson(value.toObject());
    }
    static QJsonValue encode(const T& value) { return value.toJson(); }
};
template <class T> struct Codec<std::vector<T>> {
    static std::vector<T> decode(const QJsonValue& value, const QString& key)
    {
        if (!value.isArray())
            throw FormatError(QStringLiteral("\"%1\" is not a list").arg(key));
        std::vector<T> items;
        const QJsonArray array = value.toArray();
        items.reserve(static_cast<size_t>(array.size()));
        for (const QJsonValue& item : array)
            items.push_back(Codec<T>::decode(item, key));
        return items;
    }
    static QJsonValue encode(const std::vector<T>& items)
    {
        QJsonArray array;
        for (const T& item : items)
            array.append(Codec<T>::encode(item));
        return array;
    }
};

// A JSON object from text keys to values of one kind.
template <class T> struct Codec<QMap<QString, T>> {
    static QMap<QString, T> decode(const QJsonValue& value, const QString& key)
    {
        if (!value.isObject())
            throw FormatError(QStringLiteral("\"%1\" is not an object").arg(key));
        QMap<QString, T> map;
        const QJsonObject object = value.toObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it)
            map.insert(it.key(), Codec<T>::decode(it.value(), key));
        return map;
    }
    static QJsonValue encode(const QMap<QString, T>& map)
    {
        QJsonObject object;
        for (auto it = map.constBegin(); it != map.constEnd(); ++it)
            object.insert(it.key(), Codec<T>::encode(it.value()));
        return object;
    }
};

template <class T> T required(const QJsonObject& object, const QString& key)
{
    const auto found = object.constFind(key);
    if (found == object.constEnd())
        throw FormatError(QStringLiteral("\"%1\" is missing").arg(key));
    return Codec<T>::decode(*found, key);
}

template <class T> std::optional<T> optional(const QJsonObject& object, const QString& key)
{
    const auto found = object.constFind(key);
    if (found == object.constEnd() || found->isNull() || found->isUndefined())
        return std::nullopt;
    return Codec<T>::decode(*found, key);
}

template <class T> void put(QJsonObject& object, const QString& key, const T& value)
{
    object.insert(key, Codec<T>::encode(value));
}

template <class T> void put(QJsonObject& object, const QString& key, const std::optional<T>& value)
{
    if (value)
        object.insert(key, Codec<T>::encode(*value));
}

// Whole-document helpers: parse bytes holding one JSON object / write one compactly.
QJsonObject parseObject(const QByteArray& bytes); // throws FormatError
QByteArray serialize(const QJsonObject& object);

// A stored list of records as far as it reads: the records that do, in order, and what did not.
template <class T> struct ListRead {
    std::vector<T> records;
    int unreadable = 0; // entries that are not a T
    bool cutShort = false; // the text breaks off (a write or a disk cut it short) after `records`
    bool whole() const { return unreadable == 0 && !cutShort; }
};

// The entries of a stored list. A list whose text breaks off gives its entries up to the last
// whole one, and says it was cut short. None when the text is no list, or not one entry is whole.
std::optional<QJsonArray> listEntries(const QByteArray& bytes, bool& cutShort);

// Reads a stored list record by record, keeping every record that reads; `key` names an entry in
// the error texts. None when the text holds no list (see listEntries).
template <Record T> std::optional<ListRead<T>> readList(const QByteArray& bytes, const QString& key)
{
    ListRead<T> read;
    const std::optional<QJsonArray> entries = listEntries(bytes, read.cutShort);
    if (!entries)
        return std::nullopt;
    for (const QJsonValue& value : *entries) {
        try {
            read.records.push_back(Codec<T>::decode(value, key));
        } catch (const FormatError&) {
            ++read.unreadable;
        }
    }
    return read;
}

} // namespace kestrove::StoredJson
