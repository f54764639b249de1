/*
 * Cuts QML text into tokens stamped with the line they begin on, and loads the application's QML
 * from its compiled-in resources. The scanner moves one index through the source, and the branch
 * that matches a character steps past all it consumes. Callers pass a loaded file's source to the
 * scanner to get its tokens.
 */
#include "qml_source.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace kestrove::test {

std::vector<QmlToken> qmlTokens(const QString& source)
{
    std::vector<QmlToken> out;
    int line = 1;
    const qsizetype size = source.size();
    for (qsizetype i = 0; i < size;) {
        const QChar c = source[i];
        if (c == u'\n') {
            ++line;
            ++i;
        } else if (c.isSpace()) {
            ++i;
        } else if (c == u'/' && i + 1 < size && source[i + 1] == u'/') {
            while (i < size && source[i] != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < size && source[i + 1] == u'*') {
            i += 2;
            while (i + 1 < size && !(source[i] == u'*' && source[i + 1] == u'/')) {
                line += source[i] == u'\n';
                ++i;
            }
            i += 2;
        } else if (c == u'"' || c == u'\'' || c == u'`') {
            const qsizetype start = i++;
            const int startLine = line;
            while (i < size && source[i] != c) {
                line += source[i] == u'\n';
                // A backslash takes the next character along, so an escaped quote does not end the
                // string.
                i += source[i] == u'\\' ? 2 : 1;
            }
            ++i;
            // The quotes stay in the text, so a string holding only a brace never equals the brace
            // token.
            out.push_back({ source.mid(start, i - start), startLine });
        } else if (c.isLetter() || c == u'_') {
            const qsizetype start = i;
            while (i < size && (source[i].isLetterOrNumber() || source[i] == u'_' || source[i] == u'.'))
                ++i;
            out.push_back({ source.mid(start, i - start), line });
        } else {
            // Digits land here too: 12 comes out as "1" and "2".
            out.push_back({ QString(c), line });
            ++i;
        }
    }
    return out;
}

QMap<QString, QmlFile> applicationQmlFiles()
{
    QMap<QString, QmlFile> files;
    QDirIterator found(
        QStringLiteral(":/qt/qml/Kestrove"), { QStringLiteral("*.qml") }, QDir::Files, QDirIterator::Subdirectories);
    while (found.hasNext()) {
        const QString path = found.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // Keyed by base name, so of two files with one name the later read stays.
        files.insert(QFileInfo(path).completeBaseName(), { path.mid(2), QString::fromUtf8(file.readAll()) });
    }
    return files;
}

} // namespace kestrove::test
