#pragma once

#include <QJsonObject>
#include <QString>

#include <vector>

namespace kestrove {

// One stretch of speech, in seconds of the transcribed audio.
struct TranscriptSegment {
    double start = 0;
    double end = 0;
    QString text;

    bool operator==(const TranscriptSegment&) const = default;

    static TranscriptSegment fromJson(const QJsonObject& object); // throws StoredJson::FormatError
    QJsonObject toJson() const;
};

// The text of one recording: segments in the producer's order, and the spoken language.
struct Transcript {
    std::vector<TranscriptSegment> segments;
    QString language = QStringLiteral("en");

    bool operator==(const Transcript&) const = default;

    // Every segment's text joined by blanks, doubled blanks halved once, trimmed: prose.
    QString text() const;
    // One "[hh:mm:ss] text" line per segment; hours have as many digits as they need.
    QString timestamped() const;
    // The texts of the segments that start before `seconds`, joined by blanks and trimmed.
    QString opening(double seconds) const;

    static Transcript fromJson(const QJsonObject& object); // throws StoredJson::FormatError
    QJsonObject toJson() const;
};

} // namespace kestrove
