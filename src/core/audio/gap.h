#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace kestrove {

// One stretch of dead air, in seconds of the untrimmed recording: where the cut begins and ends.
struct Gap {
    double start = 0;
    double end = 0;

    double duration() const { return end - start; }
    // Whole minutes, halves away from zero, never below 1.
    int minutes() const;
    // "likely test drive" from ten rounded minutes up, else none.
    std::optional<QString> likelyCause() const;
    // The text put into the transcript where the gap was cut: "[7-minute gap]",
    // "[12-minute gap — likely test drive]".
    QString marker() const;

    // Stored as {"start": …, "end": …}; reading needs both numbers.
    static Gap fromJson(const QJsonObject& object);
    QJsonObject toJson() const;

    friend bool operator==(const Gap&, const Gap&) = default;
};

} // namespace kestrove
