/*
 * Builds the kept stretches of a recording from its gaps and converts between trimmed and recorded
 * time. The constructor does the one sorting and merging pass; the other methods just walk its
 * results. They rely on `segments` and `gaps` both being in time order, so code that fills the
 * fields directly must keep that order.
 */
#include "audio/trim_plan.h"

#include "support/stored_json.h"

#include <algorithm>

namespace kestrove {

TrimPlan::Segment TrimPlan::Segment::fromJson(const QJsonObject& object)
{
    return { StoredJson::required<double>(object, QStringLiteral("start")),
        StoredJson::required<double>(object, QStringLiteral("end")) };
}

QJsonObject TrimPlan::Segment::toJson() const
{
    QJsonObject object;
    StoredJson::put(object, QStringLiteral("start"), start);
    StoredJson::put(object, QStringLiteral("end"), end);
    return object;
}

TrimPlan::TrimPlan(double duration, std::vector<Gap> cut) : originalDuration(duration), gaps(std::move(cut))
{
    std::stable_sort(gaps.begin(), gaps.end(), [](const Gap& a, const Gap& b) { return a.start < b.start; });
    double cursor = 0;
    for (const Gap& gap : gaps) {
        if (cursor < gap.start)
            segments.push_back({ cursor, gap.start });
        // Overlapping and nested gaps never move the cursor back.
        cursor = std::max(cursor, gap.end);
    }
    if (cursor < originalDuration)
        segments.push_back({ cursor, originalDuration });
}

double TrimPlan::trimmedDuration() const
{
    double total = 0;
    for (const Segment& segment : segments)
        total += segment.end - segment.start;
    return total;
}

double TrimPlan::removedDuration() const
{
    double total = 0;
    for (const Gap& gap : gaps)
        total += gap.duration();
    return total;
}

// Each kept stretch is paired with the first unused gap starting at or after its end. With 100 s
// and gaps 10–20 and 50–60, the markers sit at 10 and 40. A gap at time 0 has no stretch before it
// and gets no marker.
std::vector<TrimPlan::Marker> TrimPlan::markers() const
{
    std::vector<Marker> found;
    double kept = 0;
    size_t next = 0;
    for (const Segment& segment : segments) {
        kept += segment.end - segment.start;
        while (next < gaps.size() && gaps[next].start < segment.end)
            ++next;
        if (next == gaps.size())
            continue;
        found.push_back({ kept, gaps[next] });
        ++next;
    }
    return found;
}

double TrimPlan::originalTime(double trimmed) const
{
    double before = 0;
    for (const Segment& segment : segments) {
        const double length = segment.end - segment.start;
        // With stretches 0–10 and 20–50, trimmed 25 passes the first and gives 25 − 10 + 20 = 35.
        if (trimmed <= before + length)
            return trimmed - before + segment.start;
        before += length;
    }
    return originalDuration;
}

} // namespace kestrove
