#pragma once

// The application's QML as text, for the guards that read every file it ships.

#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>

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

// QML types by name, each read into a guard's own outline of its file.
template <typename Outline>
class QmlTypes {
public:
    void add(const QString& name, const QString& file, Outline outline)
    {
        files_.insert(name, file);
        outlines_.insert(name, std::move(outline));
    }

    QStringList names() const { return outlines_.keys(); }
    QString file(const QString& name) const { return files_.value(name); }
    const Outline& outlineOf(const QString& name) const { return outlines_.find(name).value(); }

protected:
    QHash<QString, QString> files_;
    QHash<QString, Outline> outlines_;
};

// The application's types, each file read by `outline`.
template <typename Types, typename Read>
Types applicationTypes(Read outline)
{
    Types types;
    const QMap<QString, QmlFile> files = applicationQmlFiles();
    for (auto it = files.begin(); it != files.end(); ++it)
        types.add(it.key(), it->path, outline(it->source));
    return types;
}

// Types from sources given by name, as a guard's table writes them.
template <typename Types, typename Read>
Types typesOf(const QHash<QString, QString>& sources, Read outline)
{
    Types types;
    for (auto it = sources.begin(); it != sources.end(); ++it)
        types.add(it.key(), it.key() + QStringLiteral(".qml"), outline(it.value()));
    return types;
}

} // namespace kestrove::test
