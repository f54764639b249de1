#include "audio/transcript.h"

#include "support/stored_json.h"

#include <QStringList>

#include <cmath>

namespace kestrove {
namespace {

// Blanks and tabs off both ends; line breaks stay.
QString trimBlanksAndTabs(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (first < last && blank(text[first]))
        ++first;
    while (last > first && blank(text[last - 1]))
        --last;
    return text.mid(first, last - first);
}

} // namespace

TranscriptSegment TranscriptSegment::fromJson(const QJsonObject& object)
{
    return { StoredJson::required<double>(object, QStringLiteral("start")),
        StoredJson::required<double>(object, QStringLiteral("end")),
        StoredJson::required<QString>(object, QStringLiteral("text")) };
}

QJsonObject TranscriptSegment::toJson() const
{
    QJsonObject object;
    StoredJson::put(object, QStringLiteral("start"), start);
    StoredJson::put(object, QStringLiteral("end"), end);
    StoredJson::put(object, QStringLiteral("text"), text);
    return object;
}

QString Transcript::text() const
{
    QStringList texts;
    texts.reserve(static_cast<qsizetype>(segments.size()));
    for (const TranscriptSegment& segment : segments)
        texts.append(segment.text);
    // One pass, not repeated: three blanks in a row become two.
    return texts.join(u' ').replace(QStringLiteral("  "), QStringLiteral(" ")).trimmed();
}

QString Transcript::timestamped() const
{
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(segments.size()));
    for (const TranscriptSegment& segment : segments) {
        const long long s = std::llround(segment.start);
        lines.append(QString::asprintf("[%02lld:%02lld:%02lld] ", s / 3600, (s % 3600) / 60, s % 60)
            + trimBlanksAndTabs(segment.text));
    }
    return lines.join(u'\n');
}

QString Transcript::opening(double seconds) const
{
    QStringList texts;
    for (const TranscriptSegment& segment : segments) {
        if (segment.start < seconds)
            texts.append(segment.text);
    }
    return texts.join(u' ').trimmed();
}

Transcript Transcript::fromJson(const QJsonObject& object)
{
    return { StoredJson::required<std::vector<TranscriptSegment>>(object, QStringLiteral("segments")),
        StoredJson::required<QString>(object, QStringLiteral("language")) };
}

QJsonObject Transcript::toJson() const
{
    QJsonObject object;
    StoredJson::put(object, QStringLiteral("segments"), segments);
    StoredJson::put(object, QStringLiteral("language"), language);
    return object;
}

} // namespace kestrove
