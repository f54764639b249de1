#include "support/service_addresses.h"

#include "support/atomic_file.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>

// The build's settings (src/core/CMakeLists.txt); empty when a build sets none.
#ifndef KESTROVE_BACKEND_HOME
#define KESTROVE_BACKEND_HOME ""
#endif
#ifndef KESTROVE_BACKEND_KEY
#define KESTROVE_BACKEND_KEY ""
#endif
#ifndef KESTROVE_HUBSPOT_API
#define KESTROVE_HUBSPOT_API "https://api.hubapi.com"
#endif
#ifndef KESTROVE_HUBSPOT_WEB
#define KESTROVE_HUBSPOT_WEB "https://app.hubspot.com"
#endif
#ifndef KESTROVE_HUBSPOT_PORTAL
#define KESTROVE_HUBSPOT_PORTAL ""
#endif
#ifndef KESTROVE_ENGINE_LIBRARY
#define KESTROVE_ENGINE_LIBRARY ""
#endif
#ifndef KESTROVE_ENGINE_SHA256
#define KESTROVE_ENGINE_SHA256 ""
#endif
#ifndef KESTROVE_ENGINE_PORT
#define KESTROVE_ENGINE_PORT 11987
#endif
#ifndef KESTROVE_SPEECH_MODEL_BASE
#define KESTROVE_SPEECH_MODEL_BASE ""
#endif
#ifndef KESTROVE_LOT_GRID_URL
#define KESTROVE_LOT_GRID_URL ""
#endif
#ifndef KESTROVE_AGED_STOCK_URL
#define KESTROVE_AGED_STOCK_URL ""
#endif
#ifndef KESTROVE_CHAMPIONSHIP_URL
#define KESTROVE_CHAMPIONSHIP_URL ""
#endif

namespace kestrove {

namespace {

QMutex& lock()
{
    static QMutex mutex;
    return mutex;
}

std::optional<ServiceAddresses>& replaced()
{
    static std::optional<ServiceAddresses> addresses;
    return addresses;
}

} // namespace

ServiceAddresses ServiceAddresses::compiled()
{
    ServiceAddresses addresses;
    addresses.backendHome = QUrl(QStringLiteral(KESTROVE_BACKEND_HOME));
    addresses.backendKey = QStringLiteral(KESTROVE_BACKEND_KEY);
    addresses.hubspotApi = QUrl(QStringLiteral(KESTROVE_HUBSPOT_API));
    addresses.hubspotWeb = QUrl(QStringLiteral(KESTROVE_HUBSPOT_WEB));
    addresses.hubspotPortal = QStringLiteral(KESTROVE_HUBSPOT_PORTAL);
    addresses.engineLibrary = QUrl(QStringLiteral(KESTROVE_ENGINE_LIBRARY));
    addresses.engineSha256 = QByteArrayLiteral(KESTROVE_ENGINE_SHA256);
    addresses.enginePort = KESTROVE_ENGINE_PORT;
    addresses.speechModelBase = QUrl(QStringLiteral(KESTROVE_SPEECH_MODEL_BASE));
    addresses.lotGrid = QUrl(QStringLiteral(KESTROVE_LOT_GRID_URL));
    addresses.agedStock = QUrl(QStringLiteral(KESTROVE_AGED_STOCK_URL));
    addresses.championship = QUrl(QStringLiteral(KESTROVE_CHAMPIONSHIP_URL));
    return addresses;
}

ServiceAddresses ServiceAddresses::current()
{
    QMutexLocker locker(&lock());
    if (replaced())
        return *replaced();
    return compiled();
}

void ServiceAddresses::setCurrent(const ServiceAddresses& addresses)
{
    QMutexLocker locker(&lock());
    replaced() = addresses;
}

std::optional<ServiceAddresses> ServiceAddresses::read(const QString& file, QString* problem)
{
    const auto fail = [problem](const QString& why) -> std::optional<ServiceAddresses> {
        if (problem)
            *problem = why;
        return std::nullopt;
    };
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("The services file %1 could not be read: %2").arg(file, input.errorString()));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(input.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return fail(QStringLiteral("The services file %1 is not a JSON object.").arg(file));
    const QJsonObject object = document.object();

    ServiceAddresses addresses = compiled();
    const auto text = [&object](const char* key, auto& field) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (!value.isString())
            return;
        using Field = std::decay_t<decltype(field)>;
        if constexpr (std::is_same_v<Field, QUrl>)
            field = QUrl(value.toString());
        else if constexpr (std::is_same_v<Field, QByteArray>)
            field = value.toString().toLatin1();
        else
            field = value.toString();
    };
    text("backendHome", addresses.backendHome);
    text("backendKey", addresses.backendKey);
    text("hubspotApi", addresses.hubspotApi);
    text("hubspotWeb", addresses.hubspotWeb);
    text("hubspotPortal", addresses.hubspotPortal);
    text("engineLibrary", addresses.engineLibrary);
    text("engineSha256", addresses.engineSha256);
    text("speechModelBase", addresses.speechModelBase);
    text("lotGrid", addresses.lotGrid);
    text("agedStock", addresses.agedStock);
    text("championship", addresses.championship);
    const QJsonValue port = object.value(QLatin1String("enginePort"));
    if (port.isDouble()) {
        const int value = port.toInt(-1);
        if (value < 1 || value > 65535)
            return fail(QStringLiteral("The services file %1 names no usable engine port.").arg(file));
        addresses.enginePort = quint16(value);
    }
    return addresses;
}

bool ServiceAddresses::write(const QString& file) const
{
    const QJsonObject object {
        { "backendHome", backendHome.toString() },
        { "backendKey", backendKey },
        { "hubspotApi", hubspotApi.toString() },
        { "hubspotWeb", hubspotWeb.toString() },
        { "hubspotPortal", hubspotPortal },
        { "engineLibrary", engineLibrary.toString() },
        { "engineSha256", QString::fromLatin1(engineSha256) },
        { "enginePort", int(enginePort) },
        { "speechModelBase", speechModelBase.toString() },
        { "lotGrid", lotGrid.toString() },
        { "agedStock", agedStock.toString() },
        { "championship", championship.toString() },
    };
    return AtomicFile::write(file, QJsonDocument(object).toJson());
}

} // namespace kestrove
