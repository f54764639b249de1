#pragma once

#include "audio/gap.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace kestrove {

// The structured record of one showroom visit, filed on the CRM deal as the visit's note.
// Build one with designated initialisers; every field left out starts absent or empty.
struct SessionSummary {
    // How far the reader may trust the write-up.
    enum class Standing {
        sound,
        trimmed, // parts of the write-up were cut as unsupported
        unusable, // too much was unsupported: no write-up
    };

    std::optional<QString> narrative;
    QStringList customerNames;
    std::optional<QString> vehicleOfInterest;
    std::optional<QString> partExchange;
    std::optional<QString> currentVehicle;
    QStringList needs;
    QStringList objections;
    QStringList objectionHandling;
    QStringList budgetSignals;
    QStringList finance;
    QStringList addOns; // "product: what happened"
    QStringList vasNotPitched;
    QStringList competitors;
    std::optional<QString> timeline;
    QStringList decisionMakers;
    std::optional<QString> moneyTaken;
    std::optional<QString> outcome;
    QStringList heldUpBy;
    QStringList repObservations;
    QStringList missedOpportunities;
    QStringList nextSteps;
    QStringList promises;
    Standing standing = Standing::sound; // never stored
    std::vector<Gap> gaps;

    // Nothing was captured that the deal's properties would take: the narrative, outcome, promises
    // and the like do not count.
    bool isEmpty() const;
    // The add-ons that name their outcome, as "product — outcome".
    QStringList vasLines() const;
    // The record as the HTML body of the CRM note.
    QString noteHTML() const;

    // Lenient reading, so that a model's reply with missing, empty or odd values still gives a
    // record: texts are trimmed, blanks and "null" dropped, anything but a list of strings is an
    // empty list. Standing comes back sound.
    static SessionSummary fromJson(const QJsonObject& object);
    // The same from any JSON value; anything but an object throws StoredJson::FormatError.
    static SessionSummary fromJson(const QJsonValue& value);
    QJsonObject toJson() const;

    friend bool operator==(const SessionSummary&, const SessionSummary&) = default;
};

// "Away from the desk 12 minutes (likely test drive)": how the note and the write-up name a gap.
QString awayFromDesk(const Gap& gap);

// "sound", "trimmed", "unusable".
QString standingText(SessionSummary::Standing standing);
std::optional<SessionSummary::Standing> standingFromText(const QString& text);
// The bold opening and the explanation shown above a write-up that is not sound; none for sound.
std::optional<QString> standingHeadline(SessionSummary::Standing standing);
std::optional<QString> standingWarning(SessionSummary::Standing standing);

} // namespace kestrove
