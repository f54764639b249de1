#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace kestrove::test {

// The temporary data root of the running test; a fresh, empty folder for every test.
QString dataRoot();

// A JSON object from a literal, e.g. props(R"({"vas_price": "$1,299"})"); aborts the test on bad JSON.
QJsonObject props(const char* json);

// Reads a whole file as bytes (empty when missing).
QByteArray readFile(const QString& path);

} // namespace kestrove::test
