#include "support/stored_json.h"

#include <QJsonDocument>
#include <QTimeZone>

#include <cmath>
#include <limits>

namespace kestrove::StoredJson {
namespace {

constexpr qint64 kReferenceEpochSeconds = 978307200; // 2001-01-01 00:00 UTC after the Unix epoch
// Far beyond any real date, yet small enough that milliseconds stay exact in a double.
constexpr double kLimitSeconds = 1.0e12;

[[noreturn]] void wrongType(const QString& key, const char* wanted)
{
    throw FormatError(QStringLiteral("\"%1\" is not %2").arg(key, QLatin1String(wanted)));
}

} // namespace

double storedSeconds(const QDateTime& date)
{
    const qint64 ms = date.toMSecsSinceEpoch() - kReferenceEpochSeconds * 1000;
    return static_cast<double>(ms) / 1000.0;
}

std::optional<QDateTime> dateFromStoredSeconds(double seconds)
{
    if (!std::isfinite(seconds) || std::fabs(seconds) > kLimitSeconds)
        return std::nullopt;
    const qint64 ms = std::llround(seconds * 1000.0) + kReferenceEpochSeconds * 1000;
    return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc());
}

QString Codec<QString>::decode(const QJsonValue& value, const QString& key)
{
    if (!value.isString())
        wrongType(key, "text");
    return value.toString();
}

bool Codec<bool>::decode(const QJsonValue& value, const QString& key)
{
    if (!value.isBool())
        wrongType(key, "true or false");
    return value.toBool();
}

double Codec<double>::decode(const QJsonValue& value, const QString& key)
{
    if (!value.isDouble())
        wrongType(key, "a number");
    return value.toDouble();
}

int Codec<int>::decode(const QJsonValue& value, const QString& key)
{
    const double number = Codec<double>::decode(value, key);
    if (!std::isfinite(number) || std::trunc(number) != number || number < std::numeric_limits<int>::min()
        || number > std::numeric_limits<int>::max())
        wrongType(key, "a whole number");
    return static_cast<int>(number);
}

qint64 Codec<qint64>::decode(const QJsonValue& value, const QString& key)
{
    const double number = Codec<double>::decode(value, key);
    // 2^53: beyond it a double no longer holds every whole number.
    constexpr double limit = 9007199254740992.0;
    if (!std::isfinite(number) || std::trunc(number) != number || std::fabs(number) > limit)
        wrongType(key, "a whole number");
    return static_cast<qint64>(number);
}

QDateTime Codec<QDateTime>::decode(const QJsonValue& value, const QString& key)
{
    const auto date = dateFromStoredSeconds(Codec<double>::decode(value, key));
    if (!date)
        wrongType(key, "a date");
    return *date;
}

QUrl Codec<QUrl>::decode(const QJsonValue& value, const QString& key)
{
    const QString text = Codec<QString>::decode(value, key);
    QUrl url(text, QUrl::StrictMode);
    if (text.isEmpty() || !url.isValid())
        wrongType(key, "a web address");
    return url;
}

QUuid Codec<QUuid>::decode(const QJsonValue& value, const QString& key)
{
    const QString text = Codec<QString>::decode(value, key);
    const auto malformed = [&] { return FormatError(QStringLiteral("\"%1\" is not a UUID: %2").arg(key, text)); };
    if (text.size() != 36)
        throw malformed();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        const bool hex = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (dash ? c != u'-' : !hex)
            throw malformed();
    }
    return QUuid::fromString(text);
}

QJsonObject Codec<QJsonObject>::decode(const QJsonValue& value, const QString& key)
{
    if (!value.isObject())
        wrongType(key, "an object");
    return value.toObject();
}

QStringList Codec<QStringList>::decode(const QJsonValue& value, const QString& key)
{
    QStringList list;
    for (const QString& item : Codec<std::vector<QString>>::decode(value, key))
        list.append(item);
    return list;
}

QJsonObject parseObject(const QByteArray& bytes)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        throw FormatError(QStringLiteral("not JSON: %1").arg(error.errorString()));
    if (!document.isObject())
        throw FormatError(QStringLiteral("not a JSON object"));
    return document.object();
}

QByteArray serialize(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

namespace {

// The list of a file cut short, up to its last whole entry: the entries are objects, so every
// object closed at the list's own level is whole. None when not one entry is.
std::optional<QJsonArray> wholeEntries(const QByteArray& bytes)
{
    qsizetype at = 0;
    while (at < bytes.size() && QChar::isSpace(static_cast<uchar>(bytes[at])))
        ++at;
    if (at >= bytes.size() || bytes[at] != '[')
        return std::nullopt;
    qsizetype lastEnd = -1;
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (++at; at < bytes.size(); ++at) {
        const char c = bytes[at];
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            if (depth == 0)
                break; // the list's own end: what follows it is not ours
            if (--depth == 0 && c == '}')
                lastEnd = at + 1;
        }
    }
    if (lastEnd < 0)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(bytes.left(lastEnd) + ']');
    if (!document.isArray())
        return std::nullopt;
    return document.array();
}

} // namespace

std::optional<QJsonArray> listEntries(const QByteArray& bytes, bool& cutShort)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    cutShort = false;
    if (error.error == QJsonParseError::NoError && document.isArray())
        return document.array();
    std::optional<QJsonArray> whole = wholeEntries(bytes);
    cutShort = whole.has_value();
    return whole;
}

} // namespace kestrove::StoredJson
