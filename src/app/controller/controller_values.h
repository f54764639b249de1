#pragma once

// The controller's own value types. Those a screen model hands to QML are gadgets as well, with
// properties for the fields QML reads, in QML's types (optional fields undefined when absent, core
// records as their wrappers, lists as QVariantLists of wrappers); the drill-down only passes
// through QML to its sheet's model.

#include "deal/hubspot_deal.h"
#include "deal/quote_line.h"
#include "notes/session_summary.h"
#include "pipeline/queued_session.h"

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QUuid>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace kestrove {

// The recording desk's state: at rest, recording, or the last desk action failed with a message.
class AppState {
public:
    enum class Kind { failed, idle, recording };

    AppState() = default; // idle
    static AppState idle() { return {}; }
    static AppState recording() { return AppState(Kind::recording, {}); }
    static AppState failed(QString message) { return AppState(Kind::failed, std::move(message)); }

    Kind kind() const { return kind_; }
    bool isIdle() const { return kind_ == Kind::idle; }
    bool isRecording() const { return kind_ == Kind::recording; }
    bool isFailed() const { return kind_ == Kind::failed; }
    const QString& message() const { return message_; }

    friend bool operator==(const AppState&, const AppState&) = default;

private:
    AppState(Kind kind, QString message) : kind_(kind), message_(std::move(message)) { }
    Kind kind_ = Kind::idle;
    QString message_;
};

// One row of the readiness checks: "Transcription" or "HubSpot".
struct ReadinessCheck {
    static inline const QString transcription = QStringLiteral("Transcription");
    static inline const QString hubSpot = QStringLiteral("HubSpot");

    QUuid id = QUuid::createUuid(); // new for every row built
    QString name;
    bool isReady = false;
    std::optional<QString> detail; // shown under a row that is not ready

    friend bool operator==(const ReadinessCheck&, const ReadinessCheck&) = default;
};

// What the rep promised and agreed at the end of a visit, as the commitments sheet edits it.
struct Commitments {
    QUuid id; // the queued visit's id
    QString promise; // as typed, not trimmed
    std::vector<QuoteLine> lines; // the whole worksheet as it stood, zero lines included
    std::vector<QuoteLine> fromTheBuild;
    std::optional<QueuedSession::Outcome> outcome;

    // What the rep agreed, as the queue keeps it: lines, then fromTheBuild, without the zero ones.
    std::vector<QueuedSession::WorksheetLine> agreed() const;

    friend bool operator==(const Commitments&, const Commitments&) = default;
};

// A filed visit as the result cards show it. QML keeps the cards by `id`; each card's model reads
// the rest in C++.
struct RecentlyFiled {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(QUuid id MEMBER id CONSTANT)

public:
    RecentlyFiled();
    RecentlyFiled(QUuid id, HubSpotDeal deal, SessionSummary summary);

    QUuid id; // the queued visit's id
    HubSpotDeal deal; // as filing left it
    SessionSummary summary;

    friend bool operator==(const RecentlyFiled&, const RecentlyFiled&) = default;
};

// A processed visit waiting for the rep to pick its deal.
struct PendingConfirmation {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(QUuid id MEMBER id CONSTANT)
    Q_PROPERTY(QDateTime recordedAt MEMBER recordedAt CONSTANT)
    Q_PROPERTY(QVariantList candidates READ candidatesValue CONSTANT)
    Q_PROPERTY(QString reason MEMBER reason CONSTANT)
    Q_PROPERTY(QVariant problem READ problemValue CONSTANT) // text, or undefined
    Q_PROPERTY(bool lookingUp MEMBER lookingUp CONSTANT)

public:
    QUuid id; // the queued visit's id
    QDateTime recordedAt;
    std::vector<HubSpotDeal> candidates; // in the worker's order; empty when nothing matched
    QString reason;
    SessionSummary summary;
    std::optional<QString> problem; // why a reference typed on the card filed nothing
    bool lookingUp = false; // a reference typed on the card is being looked up
    int lookUp = 0; // the number of that look-up: only the card's latest may file the visit

    QVariantList candidatesValue() const;
    QVariant problemValue() const;

    friend bool operator==(const PendingConfirmation&, const PendingConfirmation&) = default;
};

// The deals behind one scoreboard figure.
struct Drilldown {
    QUuid id = QUuid::createUuid();
    QString title;
    std::vector<HubSpotDeal> deals;
    bool loading = false;
    std::optional<QString> problem; // why the deals could not be read

    friend bool operator==(const Drilldown&, const Drilldown&) = default;
};

} // namespace kestrove

Q_DECLARE_METATYPE(kestrove::RecentlyFiled)
Q_DECLARE_METATYPE(kestrove::PendingConfirmation)
Q_DECLARE_METATYPE(kestrove::Drilldown)
