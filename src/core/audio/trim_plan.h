#pragma once

#include "audio/gap.h"

#include <QJsonObject>

#include <vector>

namespace kestrove {

// What to keep of a recording: the stretches between its gaps. Also maps trimmed time back to
// the recording's time and tells where in trimmed time each gap was cut.
struct TrimPlan {
    struct Segment {
        double start = 0;
        double end = 0;

        bool operator==(const Segment&) const = default;

        static Segment fromJson(const QJsonObject& object); // throws StoredJson::FormatError
        QJsonObject toJson() const;
    };

    struct Marker {
        double offset = 0; // seconds of trimmed time at which the gap was cut out
        Gap gap;

        bool operator==(const Marker&) const = default;
    };

    double originalDuration = 0;
    std::vector<Segment> segments; // kept stretches, in time order, none overlapping
    std::vector<Gap> gaps;         // sorted by start (stable)

    TrimPlan() = default;
    TrimPlan(double originalDuration, std::vector<Gap> gaps);

    bool operator==(const TrimPlan&) const = default;

    double trimmedDuration() const;
    double removedDuration() const;
    std::vector<Marker> markers() const;
    // A time on a boundary maps to the end of the earlier segment; past the kept time, the end.
    double originalTime(double trimmed) const;
};

} // namespace kestrove
