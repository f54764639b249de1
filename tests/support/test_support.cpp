#include "test_support.h"

#include <QFile>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace kestrove::test {

QJsonObject props(const char* json)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(json), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        ADD_FAILURE() << "bad JSON in test: " << error.errorString().toStdString() << " in " << json;
        return {};
    }
    return document.object();
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace kestrove::test
