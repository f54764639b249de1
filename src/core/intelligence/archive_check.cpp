#include "intelligence/archive_check.h"

#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QSet>

#include <optional>
#include <vector>

namespace kestrove::ArchiveCheck {
namespace {

struct Member {
    char type = 0; // '-' file, 'd' folder, 'l' symbolic link, 'h' hard link, others refused
    QByteArray name;
    QByteArray target; // of a link
};

// Reads one C-quoted text starting at `at` (on the opening quote); moves `at` past the closing one.
std::optional<QByteArray> unquote(const QByteArray& line, qsizetype& at)
{
    if (at >= line.size() || line[at] != '"')
        return std::nullopt;
    QByteArray text;
    for (++at; at < line.size(); ++at) {
        const char c = line[at];
        if (c == '"') {
            ++at;
            return text;
        }
        if (c != '\\') {
            text += c;
            continue;
        }
        if (++at >= line.size())
            return std::nullopt;
        const char e = line[at];
        if (e >= '0' && e <= '7') {
            int value = 0;
            int digits = 0;
            while (digits < 3 && at < line.size() && line[at] >= '0' && line[at] <= '7') {
                value = value * 8 + (line[at] - '0');
                ++at;
                ++digits;
            }
            --at;
            text += char(value);
            continue;
        }
        switch (e) {
        case 'a':
            text += '\a';
            break;
        case 'b':
            text += '\b';
            break;
        case 'f':
            text += '\f';
            break;
        case 'n':
            text += '\n';
            break;
        case 'r':
            text += '\r';
            break;
        case 't':
            text += '\t';
            break;
        case 'v':
            text += '\v';
            break;
        case '\\':
        case '"':
        case '?':
        case '\'':
            text += e;
            break;
        default:
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<Member> parseLine(const QByteArray& line)
{
    Member member;
    member.type = line.isEmpty() ? 0 : line[0];
    qsizetype at = line.indexOf('"');
    if (at < 0)
        return std::nullopt;
    const auto name = unquote(line, at);
    if (!name)
        return std::nullopt;
    member.name = *name;
    const QByteArray rest = line.mid(at);
    if (rest.isEmpty())
        return member;
    qsizetype targetAt = -1;
    if (rest.startsWith(" -> \""))
        targetAt = at + 4;
    else if (rest.startsWith(" link to \""))
        targetAt = at + 9;
    if (targetAt < 0)
        return std::nullopt;
    const auto target = unquote(line, targetAt);
    if (!target || targetAt != line.size())
        return std::nullopt;
    member.target = *target;
    return member;
}

// The path's pieces without empty and "." ones; none when it is absolute or has a "..".
std::optional<QList<QByteArray>> downwardPieces(const QByteArray& path)
{
    if (path.startsWith('/'))
        return std::nullopt;
    QList<QByteArray> pieces;
    for (const QByteArray& piece : path.split('/')) {
        if (piece == "..")
            return std::nullopt;
        if (!piece.isEmpty() && piece != ".")
            pieces.append(piece);
    }
    return pieces;
}

QByteArray joined(const QList<QByteArray>& pieces, qsizetype count)
{
    QByteArray path;
    for (qsizetype i = 0; i < count; ++i) {
        if (i > 0)
            path += '/';
        path += pieces[i];
    }
    return path;
}

} // namespace

QStringList listingOptions()
{
    return { QStringLiteral("--list"), QStringLiteral("--verbose"), QStringLiteral("--absolute-names"),
        QStringLiteral("--numeric-owner"), QStringLiteral("--quoting-style=c") };
}

bool staysInside(const QByteArray& listing, const QString& destination, const QByteArray& within)
{
    std::vector<Member> members;
    for (const QByteArray& line : listing.split('\n')) {
        if (line.isEmpty())
            continue;
        const auto member = parseLine(line);
        if (!member)
            return false;
        members.push_back(*member);
    }

    const auto onDiskLink = [&](const QByteArray& path) {
        return QFileInfo(destination + QLatin1Char('/') + QFile::decodeName(path)).isSymLink();
    };

    // Every name that unpacks as a symbolic link, with the texts such a link may hold. A hard link
    // to a symbolic link is one too: it holds the same text, read from its own folder.
    QHash<QByteArray, QSet<QByteArray>> linkTexts;
    for (const Member& member : members) {
        if (member.type == 'l') {
            const auto pieces = downwardPieces(member.name);
            if (!pieces)
                return false;
            linkTexts[joined(*pieces, pieces->size())].insert(member.target);
        }
    }
    for (bool grew = true; grew;) {
        grew = false;
        for (const Member& member : members) {
            const auto name = downwardPieces(member.name);
            const auto target = downwardPieces(member.target);
            if (member.type != 'h' || !name || !target)
                continue;
            const auto texts = linkTexts.constFind(joined(*target, target->size()));
            if (texts == linkTexts.constEnd())
                continue;
            QSet<QByteArray>& own = linkTexts[joined(*name, name->size())];
            const qsizetype before = own.size();
            own.unite(*texts);
            grew = grew || own.size() != before;
        }
    }

    const auto isLink = [&](const QByteArray& path) { return linkTexts.contains(path) || onDiskLink(path); };
    // No step of the path, short of its last piece, may be a link.
    const auto throughFolders = [&](const QList<QByteArray>& pieces) {
        for (qsizetype count = 1; count < pieces.size(); ++count) {
            if (isLink(joined(pieces, count)))
                return false;
        }
        return true;
    };
    // Below `within` (the folder itself only as a folder), when one is given.
    const auto inStore = [&](const QList<QByteArray>& pieces, bool folder) {
        if (within.isEmpty())
            return true;
        return (pieces.size() > 1 && pieces.first() == within)
            || (folder && (pieces.isEmpty() || pieces == QList<QByteArray> { within }));
    };
    // A link at `pieces` holding `text` resolves inside (and below `within`, when given): walked
    // from the link's folder, every folder stepped out of must be real.
    const auto linkStaysInside = [&](const QList<QByteArray>& pieces, const QByteArray& text) {
        if (text.startsWith('/'))
            return false;
        QList<QByteArray> at = pieces;
        if (!at.isEmpty())
            at.removeLast();
        for (const QByteArray& piece : text.split('/')) {
            if (piece.isEmpty() || piece == ".")
                continue;
            if (piece != "..") {
                at.append(piece);
                continue;
            }
            if (at.isEmpty() || isLink(joined(at, at.size())))
                return false;
            at.removeLast();
        }
        return inStore(at, false);
    };

    for (const Member& member : members) {
        if (member.type != '-' && member.type != 'd' && member.type != 'l' && member.type != 'h')
            return false;
        const auto pieces = downwardPieces(member.name);
        if (!pieces || !throughFolders(*pieces) || !inStore(*pieces, member.type == 'd'))
            return false;

        if (member.type == 'h') {
            // The target gets a second name: it must be a member of the same store, and a link
            // already in the folder is not followed to say what it is.
            const auto target = downwardPieces(member.target);
            if (!target || target->isEmpty() || !throughFolders(*target) || !inStore(*target, false))
                return false;
            const QByteArray targetPath = joined(*target, target->size());
            if (!linkTexts.contains(targetPath) && onDiskLink(targetPath))
                return false;
        }
        if (member.type == 'l' || member.type == 'h') {
            for (const QByteArray& text : linkTexts.value(joined(*pieces, pieces->size()))) {
                if (!linkStaysInside(*pieces, text))
                    return false;
            }
        }
    }
    return true;
}

} // namespace kestrove::ArchiveCheck
