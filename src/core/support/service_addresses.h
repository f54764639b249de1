#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

namespace kestrove {

// Every outside address the system talks to or links to, in one place. The defaults are the
// build's settings; a build made for tests (KESTROVE_SERVICE_OVERRIDES) may read them from a
// services file instead, so that the whole application can be pointed at fakes on loopback.
struct ServiceAddresses {
    QUrl backendHome; // the hosted backend (scheme and host); empty: no backend
    QString backendKey; // its public client key; empty: nothing is sent to it
    QUrl hubspotApi; // the CRM's REST API
    QUrl hubspotWeb; // the CRM's web app, for record links
    QString hubspotPortal; // the CRM account id used in web links when no setting names one
    QUrl engineLibrary; // the local engine's download bucket; empty: none
    QByteArray engineSha256; // hex SHA-256 the engine package must match
    quint16 enginePort = 11987; // the local engine's loopback port
    QUrl speechModelBase; // where speech models are downloaded from
    QUrl lotGrid; // the lot-grid spreadsheet; empty: no link
    QUrl agedStock; // the aged-stock web tool; empty: none
    QUrl championship; // the championship web tool; empty: none

    // The build's settings.
    static ServiceAddresses compiled();

    // The addresses in force in this process: compiled() unless setCurrent() replaced them.
    // Read them before the shared objects (backend, CRM broker, engine) are first used: those keep
    // the addresses they were made with.
    static ServiceAddresses current();
    static void setCurrent(const ServiceAddresses& addresses);

    // A services file: a JSON object with any of the keys below (the field names); a key that is
    // missing keeps the compiled value. None, with the reason, when the file cannot be read.
    static std::optional<ServiceAddresses> read(const QString& file, QString* problem = nullptr);
    // Writes every field as read() takes it; false when the file could not be written.
    bool write(const QString& file) const;

    bool operator==(const ServiceAddresses&) const = default;
};

} // namespace kestrove
