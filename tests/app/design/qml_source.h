#pragma once

// The application's QML as text, for the guards that read every file it ships.

#include <QMap>
#include <QString>

#include <vector>

namespace kestrove::test {

struct QmlToken {
    QString text;
    int line = 0;
};

// Identifiers (a dotted name is one: "Accessible.role", "T.RadioButton"), punctuation and
// literals, without comments; a string comes back as one token.
std::vector<QmlToken> qmlTokens(const QString& source);

struct QmlFile {
    QString path; // in the resources, without ":/": "qt/qml/Kestrove/Design/Card.qml"
    QString source;
};

// Every QML file of the application's modules, by its type's name; the gallery is not among them.
QMap<QString, QmlFile> applicationQmlFiles();

} // namespace kestrove::test
